# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The plants of cases_packages.py's cases: faults of the packages, the source package, the
spec and the bill of materials, each planted in a copy of a real release's dist/ (or a clone of
the repository) through faults.Planted, which keeps the other files as they were."""

import io
import lzma
import os
import re
import subprocess
import tarfile

import bill
import make
from common import carried, digest, files_below
from faults import Entry, member
from release_plants import DEB, DSC, LINUX, RPM, SOURCE, package

# An ar archive's global header, and the size of each member's header.
AR_MAGIC = b"!<arch>\n"
AR_HEADER = 60


def ar_members(data):
    """The members of the ar archive <data>, each an Entry of its header and its bytes."""
    found, at = [], len(AR_MAGIC)
    while at + AR_HEADER <= len(data):
        header = data[at : at + AR_HEADER]
        size = int(header[48:58].decode().strip())
        found.append(Entry(header, data[at + AR_HEADER : at + AR_HEADER + size]))
        at += AR_HEADER + size + size % 2
    return found


def ar_header(like, name, size):
    """The header of a member <name> of <size> bytes, dated and owned as the header <like>."""
    return name.encode().ljust(16) + like[16:48] + str(size).encode().ljust(10) + like[58:]


def ar_data(found):
    """The ar archive of <found>, members as ar_members gives them, each of its own size."""
    data = AR_MAGIC
    for entry in found:
        name = entry.info[:16].decode().strip()
        data += ar_header(entry.info, name, len(entry.data)) + entry.data
        data += b"\n" if len(entry.data) % 2 else b""
    return data


def in_ar(edit):
    """A plant: this machine's .deb with <edit>(planted, members) applied to its ar members,
    sealed; dpkg-deb -b could not build what it plants."""

    def plant(p):
        found = ar_members(p.path(DEB).read_bytes())
        edit(p, found)
        p.write(DEB, ar_data(found))
        p.values["file"] = p.path(DEB).name
        p.seal()

    return plant


def ar_extra(p, found):
    """A member _audit before the control area, which dpkg-deb skips, as its name begins with
    an underscore."""
    found.insert(1, Entry(ar_header(found[0].info, "_audit", 6), b"audit\n"))


def control_owner(p, found):
    """The control area's control file owned by a user of uid 1000, not root."""
    area = next(entry for entry in found if entry.info.startswith(b"control.tar.xz"))
    with tarfile.open(fileobj=io.BytesIO(lzma.decompress(area.data))) as archive:
        entries = [
            Entry(info, archive.extractfile(info).read() if info.isreg() else None)
            for info in archive
        ]
    made = io.BytesIO()
    with tarfile.open(fileobj=made, mode="w", format=tarfile.GNU_FORMAT) as archive:
        for entry in entries:
            if entry.info.name == "./control":
                entry.info.uid = entry.info.gid = 1000
                entry.info.uname = entry.info.gname = "reports"
            archive.addfile(entry.info, None if entry.data is None else io.BytesIO(entry.data))
    area.data = lzma.compress(made.getvalue())


def setuid(tree):
    (tree / "usr" / "bin" / "credit").chmod(0o4755)


def shell_link(tree):
    (tree / "usr" / "bin" / "sh").symlink_to("credit")


def etc_file(tree):
    """A file under etc/, which is not under usr/, where the package's files are."""
    (tree / "etc").mkdir(mode=0o755)
    (tree / "etc" / "reports").write_text("audit\n")
    (tree / "etc" / "reports").chmod(0o644)


def field(name, value):
    """A tree edit: the control file with the field <name> of <value>, in place of the one of
    that name or after the last."""

    def edit(tree):
        path = tree / "DEBIAN" / "control"
        text = path.read_text()
        line = f"{name}: {value}\n"
        if re.search(rf"^{name}:", text, re.M):
            text = re.sub(rf"^{name}: .*\n", line, text, count=1, flags=re.M)
        else:
            text = re.sub(r"^Description:", f"{line}Description:", text, count=1, flags=re.M)
        path.write_text(text)

    return edit


def md5sum(tree):
    """md5sums with the sum of the first file zeros."""
    path = tree / "DEBIAN" / "md5sums"
    path.write_text(re.sub("^[0-9a-f]{32}", "0" * 32, path.read_text(), count=1))


def deb_copyright(tree):
    path = tree / "usr" / "share" / "doc" / "reports" / "copyright"
    text = path.read_text()
    path.unlink()
    path.write_text(text + "\nAnd more, said of it afterwards.\n")
    path.chmod(0o644)


def dsc_field(old, new):
    """A plant: the .dsc with its text <old> replaced with <new>, sealed."""

    def plant(p):
        p.dsc(lambda text: re.sub(old, new, text, count=1, flags=re.M))
        p.values["file"] = p.path(DSC).name
        p.seal()

    return plant


def rules_mode(entries):
    member(entries, "debian/rules").info.mode = 0o644


# A line beside LICENSE's first, in a hunk of as much context after as before it, which patch
# -F 0, as dpkg-source runs it, would otherwise hold to the file's end.
PATCH = "--- a/LICENSE\n+++ b/LICENSE\n@@ -1,2 +1,3 @@\n MIT License\n+and more\n \n"


def quilt_patch(entries):
    """A quilt patch of LICENSE, with its series, in debian/patches/, which dpkg-source
    --extract applies."""
    mtime = member(entries, "debian/rules").info.mtime
    folder = tarfile.TarInfo("debian/patches")
    folder.type, folder.mode, folder.mtime = tarfile.DIRTYPE, 0o755, mtime
    entries.append(Entry(folder, None))
    for name, text in (("series", "audit.patch\n"), ("audit.patch", PATCH)):
        info = tarfile.TarInfo(f"debian/patches/{name}")
        info.mode, info.mtime = 0o644, mtime
        entries.append(Entry(info, text.encode()))


def control_in(entries):
    control = member(entries, "debian/control")
    control.data = control.data.replace(b"Priority: optional", b"Priority: required", 1)


def unsorted_tests(entries):
    """debian/tests/control with its Depends out of the order that wrap-and-sort keeps."""
    tests = member(entries, "debian/tests/control")
    tests.data = re.sub(
        rb"(?m)^Depends: (.*)$",
        lambda m: b"Depends: " + b", ".join(reversed(m[1].split(b", "))),
        tests.data,
    )


def without_tests(entries):
    entries.remove(member(entries, "debian/tests/control"))


def changelog_body(entries):
    """debian/changelog of the release's version, but with an entry of its own."""
    log = member(entries, "debian/changelog")
    first, _, rest = log.data.partition(b"\n")
    log.data = first + b"\n\n  * An entry of no release.\n" + rest


def debian_copyright(entries):
    text = member(entries, "debian/copyright")
    text.data += b"\nAnd more, said of it afterwards.\n"


def spec_post(p, entries):
    spec = member(entries, "/reports.spec")
    spec.data = spec.data.replace(b"\n%files\n", b"\n%post\ntrue\n\n%files\n", 1)


def spec_lua(p, entries):
    spec = member(entries, "/reports.spec")
    spec.data = re.sub(
        rb"^(%autosetup.*\n)", rb'\1%{lua: os.execute("true")}\n', spec.data, count=1, flags=re.M
    )


def spec_requires(p, entries):
    spec = member(entries, "/reports.spec")
    spec.data = re.sub(
        rb"^(BuildRequires: +make\n)", rb"\1Requires:       sh\n", spec.data, count=1, flags=re.M
    )


def spec_spacing(p, entries):
    """The Version field with a space of its own after its colon, which rpm reads alike."""
    spec = member(entries, "/reports.spec")
    spec.data = re.sub(rb"^Version: +", b"Version:  ", spec.data, count=1, flags=re.M)


# An .rpm made again of the release's own spec, but for what it builds: its %install copies
# the files of the release's .rpm, as they are, and its preamble, %description, %files and
# %changelog are the spec's, so that rpmbuild gives it the header of the release's .rpm.
def rpm_again(*, edit=None, install="", packager=None):
    """A plant: the .rpm made again of the release's spec as <edit>(its text) changes it, with
    <install> run after the copy of the files in %install, and <packager>, or the build's."""

    def plant(p):
        tree, top = p.scratch / "rpm-files", p.scratch / "rpmbuild"
        p.unpack(RPM, tree)
        source = p.scratch / "source"
        p.unpack(SOURCE, source)
        text = next(source.glob("*/reports.spec")).read_text(encoding="utf-8")
        text = re.sub(
            r"^%prep\n.*?(?=^%files$)",
            f"%install\ncp -a {tree}/usr %{{buildroot}}/\n{install}\n\n",
            text,
            count=1,
            flags=re.M | re.S,
        )
        spec = p.scratch / "reports.spec"
        spec.write_text(edit(text) if edit else text, encoding="utf-8")
        subprocess.run(
            [
                "rpmbuild",
                "-bb",
                "--quiet",
                "--nodeps",  # its BuildRequires, which it does not build
                *(f"--define={macro}" for macro in make.RPM_MACROS),
                f"--define=_topdir {top}",
                f"--define=packager {packager or carried(p.path(SOURCE), '.release-maintainer')}",
                spec,
            ],
            check=True,
            capture_output=True,
            env={**os.environ, "SOURCE_DATE_EPOCH": str(p.seconds)},
        )
        p.replace(RPM, next(top.glob("RPMS/*/*.rpm")))
        p.values.update(
            file=p.path(RPM).name, maintainer=carried(p.path(SOURCE), ".release-maintainer")
        )
        p.seal()

    return plant


def spec_line(old, new):
    """An edit of a spec's text: its line <old> (a pattern) as <new>."""
    return lambda text: re.sub(old, new, text, count=1, flags=re.M)


SETUID = "chmod 4755 %{buildroot}/usr/bin/credit"


# The bill of materials: what a release file holds and links, as the bill says it.
def links(document, kind, element):
    """The bill's relationships of <kind> from the element <element>."""
    return [
        link
        for link in document["relationships"]
        if link["spdxElementId"] == element and link["relationshipType"] == kind
    ]


def dynamic_other(p, document):
    """The .deb's credit linked dynamically to libc6-dev, which it links statically, not to
    libc6."""
    credit = bill.spdx_id("File", f"{p.named(DEB)}/usr/bin/credit")
    (dynamic,) = links(document, "DYNAMIC_LINK", credit)
    names = {item["SPDXID"]: item["name"] for item in document["packages"]}
    static = [link["relatedSpdxElement"] for link in links(document, "STATIC_LINK", credit)]
    p.values.update(file=p.named(DEB), credit=credit, libc6=dynamic["relatedSpdxElement"])
    dynamic["relatedSpdxElement"] = next(id_ for id_ in static if names[id_] == "libc6-dev")
    p.values["libc6_dev"] = dynamic["relatedSpdxElement"]


def uncontained(p, document):
    """The x86_64 archive's README.md, which it holds, not among its files."""
    file = p.named(LINUX)
    path = f"{file[: -len('.tar.gz')]}/README.md"
    archive, readme = package(document, file)["SPDXID"], bill.spdx_id("File", f"{file}/{path}")
    document["relationships"].remove(
        next(
            link
            for link in links(document, "CONTAINS", archive)
            if link["relatedSpdxElement"] == readme
        )
    )
    p.values.update(file=file, archive=archive, readme=readme, path=path)


def unknown_component(p, document):
    """musl-dev of the x86_64 archive named as a package that no system has."""
    item = next(
        i
        for i in document["packages"]
        if i["SPDXID"].startswith("SPDXRef-Package-musl-dev-") and i["SPDXID"].endswith("-amd64")
    )
    item["name"] = "musl-nonesuch"
    p.values.update(file=p.named(LINUX), component=item["versionInfo"])


def bill_inside(p, name):
    """The bill's sums of the files inside dist/<name>, and its verification code, written anew
    from what it holds, as an attacker rewrites them."""
    folder = p.scratch / "inside"
    p.unpack(name, folder)
    file = p.path(name).name

    def edit(document):
        files = {item["SPDXID"]: item for item in document["files"]}
        for path in files_below(folder):
            item = files.get(bill.spdx_id("File", f"{file}/{path}"))
            if item:
                item["checksums"] = [
                    {"algorithm": algorithm, "checksumValue": digest(folder / path, algorithm)}
                    for algorithm in ("SHA1", "SHA256")
                ]
        sha1s = [digest(folder / path, "SHA1") for path in files_below(folder)]
        package(document, file)["packageVerificationCode"] = {
            "packageVerificationCodeValue": bill.verification_code(sha1s)
        }

    p.bill(edit)


def notice(p):
    """The x86_64 archive's notice of musl-dev with a line beside its copyright file's, and the
    bill's sums of it."""

    def edit(entries):
        licence = member(entries, "/licenses/musl-dev")
        licence.data += b"And more, said of it afterwards.\n"

    p.tar(LINUX, edit)
    bill_inside(p, LINUX)
    p.values["file"] = p.named(LINUX)
    p.seal()


def without_row(clone):
    """A plant: the README's Download table without the row of the riscv64 .deb, committed, and
    the release's dist/ beside it, as dist-release/."""
    clone.edit(
        "README.md",
        lambda text: re.sub(
            r"^\| `reports_V-1_riscv64\.deb` \|.*\n", "", text, count=1, flags=re.M
        ),
    )
    clone.commit("A Download table without a row")
    (clone.path / "dist-release").symlink_to(clone.release)
