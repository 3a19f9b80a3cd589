# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults of the package repositories, reports-V-repository.tar.gz, that need a real
release, as release_faults.py runs them: each plant has the repositories made again of dist/'s
packages (faults.Planted.repository), changes them as its case says, and, as an attacker would,
rewrites every sum of what it changed, in the indexes, in Release and repomd.xml, and signs
them again, but what it means to be wrong; the archive is then packed, summed and signed as
the rest is."""

import hashlib
import lzma
import re
import subprocess

import bill
import repository
import signature
from common import repository_top, rpm_version, sha256
from faults import Case, Key, environment, member
from release_plants import in_bill

PART = ("repository",)
DEB = "reports_V-1_amd64.deb"
RPM = "reports-V-1.x86_64.rpm"
BOOKWORM = "apt/dists/bookworm"
AMD64 = f"{BOOKWORM}/main/binary-amd64/Packages"
REPOMD = "rpm/repodata/repomd.xml"
PRIMARY = "rpm/repodata/primary.xml.xz"
FOREIGN = "reports_9.9.9-1_amd64.deb"  # a .deb, and an RPM, that the release does not hold
FOREIGN_RPM = "reports-9.9.9-1.x86_64.rpm"
UNTIL = "Sat, 01 Jan 2028 00:00:00 UTC"
# The messages of the faults of a package's entry in an index, and of the packages listed.
ENTRY = (
    "{top}/{index}: its entry of {package} has {field} [{found}], not [{wanted}], the"
    " package's own"
)
LISTED = (
    "the packages of {top}/{index}, beside the release's: lacks [{lacking}], and has beside"
    " [{extra}]"
)
BAD = (
    "{top}/{signature} is a bad signature of {signed} by the key {key}: {signed} or the"
    " signature has changed since it was signed"
)


def in_repository(edit, *, leave=()):
    """A plant: the repositories made again, with <edit>(planted, top) applied to their top
    folder, each Release and repomd.xml that it changes signed again, but those of <leave>;
    sealed."""

    def plant(p):
        p.repository(edit, leave=leave)
        named(p)
        p.seal()

    return plant


def named(p):
    """The placeholders that every case's messages share: the archive, its top folder, the
    package files and the key."""
    p.values.update(
        file=p.path(f"{repository_top('V')}.tar.gz").name,
        top=repository_top(p.version),
        deb=p.path(DEB).name,
        rpm=p.path(RPM).name,
        key=p.key.fingerprint[-16:],
    )


def release_sums(top, suite="bookworm"):
    """The SHA256 of <suite>'s Release rewritten, of its indexes as they are now."""
    release = top / "apt" / "dists" / suite / "Release"

    def line(found):
        index = release.parent / found[1]
        return f" {sha256(index)} {index.stat().st_size:16} {found[1]}"

    text = release.read_text(encoding="utf-8")
    text = re.sub(r"(?m)^ [0-9a-f]{64} +[0-9]+ (\S+)$", line, text)
    release.write_text(text, encoding="utf-8")


def edited_index(top, edit, *, index=AMD64):
    """The index <index> with <edit>(text) applied, compressed again into its .xz, and its
    suite's Release's sums of it rewritten."""
    path = top / index
    path.write_text(edit(path.read_text(encoding="utf-8")), encoding="utf-8")
    path.with_name("Packages.xz").unlink()
    repository.compressed(path)
    release_sums(top, path.parts[-4])


def stanza(text, package):
    """The stanza of <text>, a Packages, whose Filename is the pool's <package>."""
    return next(s for s in text.split("\n\n") if f"\nFilename: {repository.POOL}/{package}\n" in s)


def stanza_field(p, field, value):
    """An edit: the .deb's stanza with its <field> set to <value>."""

    def edit(text):
        old = stanza(text, p.named(DEB))
        new = re.sub(rf"(?m)^{field}: .*$", f"{field}: {value}", old)
        p.values.update(field=field, found=value, wanted=re.search(rf"(?m)^{field}: (.*)$", old)[1])
        return text.replace(old, new)

    return edit


def wrong_sum(p, top):
    edited_index(top, stanza_field(p, "SHA256", "0" * 64))
    p.values.update(index=AMD64, package=f"{repository.POOL}/{p.named(DEB)}")


def other_depends(p, top):
    edited_index(top, stanza_field(p, "Depends", "libc6"))
    p.values.update(index=AMD64, package=f"{repository.POOL}/{p.named(DEB)}")


def stanza_removed(p, top):
    edited_index(top, lambda text: text.replace(stanza(text, p.named(DEB)) + "\n\n", ""))
    p.values.update(index=AMD64, lacking=f"{repository.POOL}/{p.named(DEB)}", extra="", package="")


def stanza_foreign(p, top):
    """A stanza more, of a .deb that the release does not hold."""

    def edit(text):
        old = stanza(text, p.named(DEB))
        return text + old.replace(p.named(DEB), FOREIGN) + "\n\n"

    edited_index(top, edit)
    p.values.update(index=AMD64, lacking="", extra=f"{repository.POOL}/{FOREIGN}")


def stanza_twice(p, top):
    edited_index(top, lambda text: text + stanza(text, p.named(DEB)) + "\n\n")
    p.values.update(index=AMD64, package=f"{repository.POOL}/{p.named(DEB)}")


def xz_not_index(p, top):
    """Packages.xz of a Packages without the .deb's stanza, Packages itself as it was."""
    index = top / AMD64
    kept = index.read_text(encoding="utf-8")
    index.write_text(kept.replace(stanza(kept, p.named(DEB)) + "\n\n", ""), encoding="utf-8")
    index.with_name("Packages.xz").unlink()
    repository.compressed(index)
    index.write_text(kept, encoding="utf-8")
    release_sums(top)
    p.values.update(index=AMD64)


def pool_deb(p, top):
    """The pool's .deb built again with a file more, its stanzas' size and sum rewritten."""
    pooled = top / "apt" / repository.POOL / p.named(DEB)
    tree = p.scratch / "pool-deb"
    subprocess.run(["dpkg-deb", "-R", pooled, tree], check=True)
    (tree / "usr" / "share" / "doc" / "reports" / "audit").write_text("audit\n")
    pooled.unlink()
    subprocess.run(
        ["dpkg-deb", "--root-owner-group", "-Zxz", "-b", tree, pooled],
        check=True,
        stdout=subprocess.DEVNULL,
    )
    for suite in ("bookworm", "trixie"):
        for field, value in (("Size", pooled.stat().st_size), ("SHA256", sha256(pooled))):
            edited_index(
                top,
                stanza_field(p, field, value),
                index=f"apt/dists/{suite}/main/binary-amd64/Packages",
            )
    p.values["path"] = f"apt/{repository.POOL}/{p.named(DEB)}"


def release_text(edit, suite="bookworm"):
    """An edit: <suite>'s Release with <edit>(text) applied."""

    def plant(p, top):
        release = top / "apt" / "dists" / suite / "Release"
        release.write_text(edit(p, release.read_text(encoding="utf-8")), encoding="utf-8")
        p.values.update(release=f"{BOOKWORM}/Release")

    return plant


def index_sum(p, text):
    line = re.search(r"(?m)^ ([0-9a-f]{64}) +([0-9]+) main/binary-amd64/Packages$", text)
    p.values.update(old=line[1], size=line[2])
    return text.replace(f" {line[1]} ", f" {'0' * 64} ", 1)


def index_unlisted(p, text):
    line = re.search(r"(?m)^ ([0-9a-f]{64}) +([0-9]+) main/binary-amd64/Packages\.xz\n", text)
    p.values.update(old=line[1], size=line[2])
    return text.replace(line[0], "")


def valid_until(p, text):
    return text.replace("\nDescription: ", f"\nValid-Until: {UNTIL}\nDescription: ", 1)


def weak_sums(p, text):
    return text.replace("\nSHA256:\n", "\nMD5Sum:\n", 1)


def other_suite(p, text):
    return text.replace("\nSuite: bookworm\n", "\nSuite: stable\n", 1)


def blank_line(p, text):
    """Release with a line more, which changes no field, after it was signed."""
    return text + "\n"


def inrelease_by_another(p, top):
    """InRelease signed by another key, which the keyring holds too."""
    other = Key(p.scratch / "other", "other")
    try:
        release = top / BOOKWORM / "Release"
        with environment(GNUPGHOME=other.home):
            sign = repository.signer(other.fingerprint, p.seconds)
            sign(release, release.with_name("InRelease"), "clear")
        both = p.scratch / "both.gpg"
        both.write_bytes(p.key.keyring.read_bytes() + other.keyring.read_bytes())
        p.keyring = both
        p.values.update(other=other.fingerprint, signer=p.key.fingerprint)
    finally:
        other.close()


def inrelease_of_another_text(p, top):
    """InRelease a good signature, by the key, of a Release of other sums."""
    release = top / BOOKWORM / "Release"
    other = p.scratch / "Release"
    other.write_text(index_sum(p, release.read_text(encoding="utf-8")), encoding="utf-8")
    repository.signer(p.key.fingerprint, p.seconds)(other, release.with_name("InRelease"), "clear")


def inrelease_unsigned(p, top):
    release = top / BOOKWORM / "Release"
    release.with_name("InRelease").write_bytes(release.read_bytes())


def repomd_comment(p, top):
    """repomd.xml with a comment more, which changes nothing that dnf reads, after it was
    signed."""
    path = top / REPOMD
    path.write_text(path.read_text(encoding="utf-8") + "<!-- audit -->\n", encoding="utf-8")


def repomd_sha1(p, top):
    """repomd.xml.asc made with SHA-1, by the key."""
    path = top / REPOMD
    with environment(GNUPGHOME=p.key.home):
        signature.gpg_sign(
            p.key.fingerprint,
            p.seconds,
            path.with_name("repomd.xml.asc"),
            "--digest-algo=SHA1",
            "--armor",
            "--detach-sign",
            path,
        )


def repomd_sums(top, kind="primary"):
    """repomd.xml's entry of the metadata <kind> rewritten, of its file as it is now."""
    path = top / REPOMD
    data = (top / "rpm" / "repodata" / f"{kind}.xml.xz").read_bytes()
    opened = lzma.decompress(data)
    values = {
        "checksum": hashlib.sha256(data).hexdigest(),
        "open-checksum": hashlib.sha256(opened).hexdigest(),
        "size": len(data),
        "open-size": len(opened),
    }
    text = path.read_text(encoding="utf-8")
    start = text.index(f'<data type="{kind}">')
    end = text.index("</data>", start)
    block = text[start:end]
    for field, value in values.items():
        block = re.sub(rf"(<{field}(?: [^>]*)?>)[^<]*(</{field}>)", rf"\g<1>{value}\g<2>", block)
    path.write_text(text[:start] + block + text[end:], encoding="utf-8")


def edited_primary(top, edit):
    """The primary metadata with <edit>(text) applied, compressed again, and repomd.xml's sums
    of it rewritten."""
    path = top / PRIMARY
    text = edit(lzma.decompress(path.read_bytes()).decode("utf-8"))
    path.write_bytes(lzma.compress(text.encode("utf-8"), format=lzma.FORMAT_XZ))
    repomd_sums(top)


def primary_entry(text, rpm):
    """The <package> element of the primary metadata <text> of the RPM <rpm>."""
    start = text.rfind("<package ", 0, text.index(f'<location href="{rpm}"/>'))
    return text[start : text.index("</package>", start) + len("</package>")]


def primary_extra(p, top):
    """The primary metadata with an entry more, of an RPM that the release does not hold."""

    def edit(text):
        entry = primary_entry(text, p.named(RPM))
        extra = entry.replace(f'href="{p.named(RPM)}"', f'href="{FOREIGN_RPM}"')
        return text.replace(entry, entry + "\n" + extra)

    edited_primary(top, edit)
    p.values.update(index=PRIMARY, lacking="", extra=FOREIGN_RPM)


def primary_version(p, top):
    def edit(text):
        entry = primary_entry(text, p.named(RPM))
        return text.replace(
            entry, re.sub(r'(<version epoch="[0-9]+") ver="[^"]*"', r'\1 ver="9.9.9"', entry)
        )

    edited_primary(top, edit)
    p.values.update(
        index=PRIMARY,
        package=p.named(RPM),
        field="version",
        found="0:9.9.9-1",
        wanted=f"0:{rpm_version(p.version)}-1",
    )


def rpm_changed(p, top):
    """The repository's RPM without its signature, the primary metadata's sum and size of it
    rewritten."""
    path = top / "rpm" / p.named(RPM)
    subprocess.run(["rpmsign", "--delsign", path], check=True, capture_output=True)

    def edit(text):
        entry = primary_entry(text, p.named(RPM))
        new = re.sub(
            r'(<checksum type="sha256" pkgid="YES">)[0-9a-f]+<', rf"\g<1>{sha256(path)}<", entry
        )
        new = re.sub(r'<size package="[0-9]+"', f'<size package="{path.stat().st_size}"', new)
        return text.replace(entry, new)

    edited_primary(top, edit)
    p.values["path"] = f"rpm/{p.named(RPM)}"


def repomd_rewritten(p, top):
    """repomd.xml of another revision, with another sum of the primary metadata, and without
    its filelists, signed again."""
    path = top / REPOMD
    text = path.read_text(encoding="utf-8")
    text = re.sub(r"<revision>[0-9]+</revision>", "<revision>1</revision>", text)
    start = text.index('<data type="filelists">')
    text = text[:start] + text[text.index("</data>", start) + len("</data>\n  ") :]
    primary = text.index('<data type="primary">')
    found = re.search(r'<checksum type="sha256">([0-9a-f]+)</checksum>', text[primary:])
    text = text.replace(found[1], "0" * 64, 1)
    path.write_text(text, encoding="utf-8")
    p.values.update(checksum=found[1])


def primary_not_xml(p, top):
    (top / PRIMARY).write_bytes(lzma.compress(b"audit\n", format=lzma.FORMAT_XZ))
    repomd_sums(top)
    p.values["index"] = PRIMARY


def file_beside(p, top):
    (top / BOOKWORM / "main" / "binary-amd64" / "Packages.gz").write_bytes(b"audit\n")


def unsigned_release(p):
    """dist/ unsigned, as make --unsigned makes it, its repositories signed still."""
    p.remove(signature.NAME)
    p.unsigned = True
    p.keyring = None
    named(p)
    signatures = [f"{BOOKWORM}/InRelease", f"{BOOKWORM}/Release.gpg"]
    signatures += [f"apt/dists/trixie/{name}" for name in ("InRelease", "Release.gpg")]
    p.values["extra"] = ", ".join(
        f"{p.values['top']}/{path}" for path in sorted([*signatures, f"{REPOMD}.asc"])
    )


def without_archive(p):
    named(p)
    p.remove(f"{repository_top('V')}.tar.gz")
    p.seal()
    p.values["dist"] = p.dist


def member_mode(p):
    """The archive as seal makes it again, repacked with a member of another mode, and what
    sums it summed again."""
    named(p)
    p.seal()
    p.tar(f"{repository_top('V')}.tar.gz", lambda entries: mode(member(entries, "/Release")))
    p.bill_sums()
    p.statement_sums()
    p.sums()
    p.sign()
    p.values["seconds"] = p.seconds


def mode(entry):
    entry.info.mode = 0o666


def bill_without_rpms(p, document):
    """The bill's repository archive holding no RPM."""
    links = document["relationships"]
    rpms = {
        item["SPDXID"]
        for item in document["packages"]
        if item.get("packageFileName", "").endswith(".rpm")
    }
    archive = bill.spdx_id("Package", f"{repository_top(p.version)}.tar.gz")
    held = [
        link
        for link in links
        if link["spdxElementId"] == archive and link["relatedSpdxElement"] in rpms
    ]
    for link in held:
        links.remove(link)
    p.values["lacking"] = ", ".join(
        f"{link['spdxElementId']} CONTAINS {link['relatedSpdxElement']}" for link in held
    )


RELEASE = "{top}/apt/dists/bookworm/Release"
INRELEASE = "{top}/apt/dists/bookworm/InRelease"
REPOMD_NAME = "{top}/rpm/repodata/repomd.xml"

# The archive and the apt repository.
CASES = [
    Case(
        name="a repositories' archive with a file beside its own",
        parts=PART,
        plant=in_repository(file_beside),
        messages=(
            "{file}, beside the files of its repositories: lacks [], and has beside"
            " [{top}/apt/dists/bookworm/main/binary-amd64/Packages.gz]",
        ),
    ),
    Case(
        name="a dist/ without its repositories",
        parts=PART,
        plant=without_archive,
        messages=("{dist} has no {file}, which the part repository reads",),
    ),
    Case(
        name="an unsigned dist/ whose repositories are signed",
        parts=PART,
        plant=unsigned_release,
        messages=(
            "{file}, beside the files of its repositories: lacks [], and has beside [{extra}]"
            " (none signed, as the release has no SHA256SUMS.asc)",
        ),
    ),
    Case(
        name="a repositories' member of another mode",
        parts=("archives",),
        plant=member_mode,
        messages=(
            "{file}: {top}/apt/dists/bookworm/Release: mode 666, owner 0/0, time {seconds},"
            " not 644 0/0 {seconds}",
        ),
    ),
    Case(
        name="a .deb of the pool that is not the release's",
        parts=PART,
        plant=in_repository(pool_deb),
        messages=("{top}/{path} is not the release's {deb}, byte for byte",),
    ),
    Case(
        name="a Packages without a .deb's stanza",
        parts=PART,
        plant=in_repository(stanza_removed),
        messages=(LISTED,),
    ),
    Case(
        name="a Packages with a stanza of a .deb that the release lacks",
        parts=PART,
        plant=in_repository(stanza_foreign),
        messages=(LISTED,),
    ),
    Case(
        name="a Packages with a .deb's stanza twice",
        parts=PART,
        plant=in_repository(stanza_twice),
        messages=("{top}/{index} lists {package} 2 times, not once",),
    ),
    Case(
        name="a Packages with a wrong SHA256",
        parts=PART,
        plant=in_repository(wrong_sum),
        messages=(ENTRY,),
    ),
    Case(
        name="a Packages whose stanza depends on what the .deb does not",
        parts=PART,
        plant=in_repository(other_depends),
        messages=(ENTRY,),
    ),
    Case(
        name="a Packages.xz that is not its Packages",
        parts=PART,
        plant=in_repository(xz_not_index),
        messages=(
            "{top}/{index}.xz is not {top}/{index}, compressed: it decompresses to other bytes",
        ),
    ),
    Case(
        name="a Release with a wrong sum of an index",
        parts=PART,
        plant=in_repository(release_text(index_sum)),
        messages=(
            f"{RELEASE}'s SHA256, beside the sums and sizes of its indexes: lacks [{{old}}"
            f" {{size}} main/binary-amd64/Packages], and has beside [{'0' * 64} {{size}}"
            " main/binary-amd64/Packages]",
        ),
    ),
    Case(
        name="a Release that does not list an index",
        parts=PART,
        plant=in_repository(release_text(index_unlisted)),
        messages=(
            f"{RELEASE}'s SHA256, beside the sums and sizes of its indexes: lacks [{{old}}"
            " {size} main/binary-amd64/Packages.xz], and has beside []",
        ),
    ),
    Case(
        name="a Release valid until a date",
        parts=PART,
        plant=in_repository(release_text(valid_until)),
        messages=(
            f"{RELEASE} has a Valid-Until, {UNTIL}, after which apt refuses it, where a release"
            " signs its repositories once and never again",
        ),
    ),
    Case(
        name="a Release with MD5 sums in place of SHA-256",
        parts=PART,
        plant=in_repository(release_text(weak_sums)),
        messages=(
            f"{RELEASE} lists the sums MD5Sum, which apt no longer trusts",
            f"{RELEASE} has no SHA256 sums of its indexes, which apt checks them by",
        ),
    ),
    Case(
        name="a Release of another suite",
        parts=PART,
        plant=in_repository(release_text(other_suite)),
        messages=(
            f"{RELEASE}'s fields, beside its SHA256: lacks [Suite: bookworm], and has beside"
            " [Suite: stable]",
        ),
    ),
    Case(
        name="a Release changed after it was signed",
        parts=PART,
        plant=in_repository(release_text(blank_line), leave=[f"{BOOKWORM}/Release"]),
        messages=(
            f"{INRELEASE} signs a text that is not {RELEASE}, byte for byte",
            BAD.replace("{signature}", f"{BOOKWORM}/Release.gpg").replace("{signed}", "Release"),
        ),
    ),
    Case(
        name="an InRelease signed by another key",
        parts=PART,
        plant=in_repository(inrelease_by_another),
        messages=(
            f"{INRELEASE} is signed by the key {{other}}, not by {{signer}}, as SHA256SUMS.asc"
            " is",
        ),
    ),
    Case(
        name="an InRelease that signs another text than Release",
        parts=PART,
        plant=in_repository(inrelease_of_another_text),
        messages=(f"{INRELEASE} signs a text that is not {RELEASE}, byte for byte",),
    ),
    Case(
        name="an InRelease that is not signed",
        parts=PART,
        plant=in_repository(inrelease_unsigned),
        messages=(f"{INRELEASE} is not clear-signed, where SHA256SUMS.asc is signed",),
    ),
]

# The rpm-md repository.
CASES += [
    Case(
        name="a repomd.xml changed after it was signed",
        parts=PART,
        plant=in_repository(repomd_comment, leave=[REPOMD]),
        messages=(BAD.replace("{signature}", f"{REPOMD}.asc").replace("{signed}", "repomd.xml"),),
    ),
    Case(
        name="a repomd.xml signed with SHA-1",
        parts=PART,
        plant=in_repository(repomd_sha1),
        messages=(
            f"{REPOMD_NAME}.asc is made with SHA-1, which verify refuses: it takes {{digests}},"
            " not SHA-1 or what is weaker",
        ),
    ),
    Case(
        name="a repomd.xml of another revision, a wrong sum and no filelists",
        parts=PART,
        plant=in_repository(repomd_rewritten),
        messages=(
            f"{REPOMD_NAME}: its revision is [1], not [{{seconds}}], SOURCE_DATE_EPOCH",
            f"{REPOMD_NAME}'s metadata, beside what createrepo_c makes: lacks [filelists"
            " repodata/filelists.xml.xz], and has beside []",
            f"{REPOMD_NAME}: its primary metadata has checksum [sha256 {'0' * 64}], not"
            " [sha256 {checksum}], primary.xml.xz's",
        ),
    ),
    Case(
        name="a primary metadata that is not XML",
        parts=PART,
        plant=in_repository(primary_not_xml),
        messages=("{top}/{index} is not XML, as rpm-md's metadata is: {error}",),
    ),
    Case(
        name="a primary metadata that lists an RPM that the release lacks",
        parts=PART,
        plant=in_repository(primary_extra),
        messages=(LISTED,),
    ),
    Case(
        name="a primary metadata of another version of an RPM",
        parts=PART,
        plant=in_repository(primary_version),
        messages=(ENTRY,),
    ),
    Case(
        name="an RPM of the repository that is not the release's",
        parts=PART,
        plant=in_repository(rpm_changed),
        messages=("{top}/{path} is not the release's {rpm}, byte for byte",),
    ),
    Case(
        name="a bill whose repositories hold no RPM",
        parts=("sbom",),
        plant=in_bill(bill_without_rpms),
        messages=("the bill of materials' relationships: lacks [{lacking}], and has beside []",),
    ),
]
