# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's part debian, the Debian source package, which only reads it; and what the build
makes of the commit, which the packages, the source package and the spec are held to: the
packaging, the copyright file, the changelogs and the RPM spec, which the commit configured as
the release configures it writes again."""

import functools
import gzip
import os
import re
import shutil
import stat
import subprocess
import tarfile
from dataclasses import dataclass
from pathlib import Path

import check_files
import debian
from common import digest, facts, files_below, listed, run, source_package

# The sums of a .dsc, each a field of its own: the field and its algorithm.
DSC_SUMS = (("Files", "md5"), ("Checksums-Sha1", "sha1"), ("Checksums-Sha256", "sha256"))
# The SPDX identifiers of the licences that Debian's copyright files name otherwise, by their
# Debian names.
SPDX_NAMES = {"Expat": "MIT"}
# A member's kind, as ls and dpkg-deb --contents write it.
KINDS = {
    tarfile.REGTYPE: "-",
    tarfile.AREGTYPE: "-",
    tarfile.DIRTYPE: "d",
    tarfile.SYMTYPE: "l",
    tarfile.LNKTYPE: "h",
    tarfile.CHRTYPE: "c",
    tarfile.BLKTYPE: "b",
    tarfile.FIFOTYPE: "p",
}


@dataclass(frozen=True)
class Made:
    """The build folder of the commit, configured: what it makes for the packages."""

    folder: Path

    @property
    def packaging(self):
        return self.folder / "packaging" / "debian"

    @property
    def spec(self):
        return self.folder / "packaging" / "reports.spec"

    @property
    def copyright(self):
        return self.folder / "doc" / "copyright"

    @property
    def changelog(self):
        return self.folder / "doc" / "changelog"


@functools.cache
def made(v):
    """The commit configured once, as make.py's build_default configures it: the default
    preset, with REPORTS_SNAPSHOT for a snapshot and the maintainer that dist/ names, whose
    configuration writes the packaging (cmake/source-package.cmake) and the copyright file
    and changelogs (cmake/install.cmake)."""
    folder = v.scratch / "made"
    snapshot = v.version if v.version != facts()["version"] else ""
    run(
        "cmake",
        "--preset",
        "default",
        "--fresh",
        "-B",
        folder,
        "-D",
        f"REPORTS_SNAPSHOT={snapshot}",
        "-D",
        f"REPORTS_MAINTAINER={v.maintainer}",
        cwd=v.commit,
        stdout=subprocess.DEVNULL,
    )
    return Made(folder)


def same_fields(v, name, found, wanted, *, listed, made_so):
    """Fails unless the control fields <found> of dist/<name> are <wanted>, field by field:
    <listed> names those that one has and the other lacks, and each value that differs is
    named, <made_so>."""
    v.differ(listed, [*found], [*wanted])
    for field in [field for field in wanted if field in found and found[field] != wanted[field]]:
        v.fail(f"{name}: its field {field} is [{found[field]}], not [{wanted[field]}], {made_so}")


def described(info, path):
    """A member of an archive as ls writes it: its kind and mode, its owner by name and by
    number, its path, and where it links to."""
    text = f"{KINDS.get(info.type, '?')}{stat.filemode(info.mode)[1:]}"
    text += f" {info.uname}/{info.gname} {info.uid}/{info.gid} {path}"
    return f"{text} -> {info.linkname}" if info.linkname else text


def member_path(info):
    """A member's path, a folder's with its slash."""
    name = info.name.rstrip("/") or "."
    return f"{name}/" if info.isdir() else name


def tar_members(path):
    """{path: its description} of each member of the tarball <path>."""
    with tarfile.open(path) as archive:
        return {member_path(info): described(info, member_path(info)) for info in archive}


# The Debian source package: what its .dsc says, and that dpkg-source extracts it; its
# upstream tarball, the source archive; its packaging, what the build makes, member for
# member, and the .deb's changelog, which its debian/changelog is.
def debian_source(v):
    dsc, packaging, orig = (v.file(name) for name in source_package(v.version))
    if not (dsc and packaging and orig):
        return
    version, format_ = debian.fields_of(dsc, "Version", "Format")
    if version != f"{v.version}-1" or format_ != "3.0 (quilt)":
        v.fail(
            f"{dsc.name}: its version is [{version}] and format [{format_}], not"
            f" {v.version}-1 and 3.0 (quilt)"
        )
    summed = dsc_sums(v, dsc, (packaging, orig))
    source = v.file(f"{v.top('source')}.tar.gz")
    if source and source.read_bytes() != orig.read_bytes():
        v.fail(f"{orig.name} is not the source archive, {source.name}, byte for byte")
    rebuilt = rebuilt_source(v, orig)
    dsc_fields(v, dsc, rebuilt / dsc.name)
    packaging_members(v, packaging, rebuilt / packaging.name)
    tree = v.unpacked(packaging.name)
    packaging_files(v, packaging.name, tree / "debian")
    debian_copyright(v, packaging.name, tree / "debian" / "copyright")
    debian_changelog(v, dsc, packaging, tree / "debian" / "changelog")
    wrapped_and_sorted(v, packaging.name, tree)
    package_copyrights(v)
    if summed:  # else dpkg-source refuses it for the sums, which are named
        extracted(v, dsc, rebuilt / dsc.name, tree)


def dsc_sums(v, dsc, files):
    """Fails unless each sum field of <dsc> lists exactly <files>, with their sums and sizes,
    which dpkg-source --extract checks; returns whether every one does."""
    text = dsc.read_text(encoding="utf-8")
    right = True
    for field, algorithm in DSC_SUMS:
        listed_sums = re.search(rf"^{field}:\n((?: .+\n)+)", text, re.MULTILINE)
        found = sorted(listed_sums[1].split("\n")[:-1]) if listed_sums else []
        wanted = sorted(
            f" {digest(path, algorithm)} {path.stat().st_size} {path.name}" for path in files
        )
        v.differ(f"{dsc.name}'s {field}", found, wanted)
        right = right and found == wanted
    return right


def rebuilt_source(v, orig):
    """The source package made again, as make.py makes it, of the upstream tarball <orig> and
    the packaging that the build makes (dpkg-source --build): its folder, which holds the tree
    too."""
    folder = v.scratch / "source-package"
    folder.mkdir()
    shutil.copyfile(orig, folder / orig.name)
    run("tar", "-xzf", orig.name, cwd=folder)
    top = folder / v.top("source")
    shutil.copytree(made(v).packaging, top / "debian")
    run("chmod", "-R", "u=rwX,go=rX", top / "debian")
    run("dpkg-source", "--build", top.name, cwd=folder, stdout=subprocess.DEVNULL)
    return folder


def dsc_fields(v, dsc, wanted_dsc):
    """Fails unless <dsc> has the fields that dpkg-source --build gives it, each with its value,
    but the version, the format and the sums, which their own checks name."""
    own = {"Version", "Format", *(field for field, _ in DSC_SUMS)}
    found, wanted = (
        debian.stanzas(path.read_text(encoding="utf-8"))[0] for path in (dsc, wanted_dsc)
    )
    for fields in (found, wanted):
        for name in own:
            fields.pop(name, None)
    same_fields(
        v,
        dsc.name,
        found,
        wanted,
        listed=f"{dsc.name}'s fields, beside those that dpkg-source --build makes",
        made_so="as dpkg-source --build makes it",
    )


def packaging_members(v, packaging, wanted_tar):
    """Fails unless the members of the Debian tarball are those that dpkg-source --build makes
    of the build's packaging, each of its kind, mode and owner; one that it lacks altogether the
    checks of the files name."""
    found, wanted = tar_members(packaging), tar_members(wanted_tar)
    v.differ(
        f"{packaging.name}'s members, as dpkg-source --build makes them of packaging/debian/",
        [found[path] for path in found],
        [wanted[path] for path in wanted if path in found],
    )


def packaging_files(v, packaging, shipped):
    """Fails unless each file of packaging/debian/ is in <shipped>, the Debian tarball's
    debian/, as the build makes it: the .in files as it fills them in."""
    ours = v.commit / "packaging" / "debian"
    for path in files_below(ours):
        name = path.removesuffix(".in")
        if not (shipped / name).exists():
            v.fail(f"{packaging} lacks debian/{path}, of packaging/debian/")
        elif (shipped / name).read_bytes() == (made(v).packaging / name).read_bytes():
            continue
        elif path.endswith(".in"):
            v.fail(
                f"{packaging}: debian/{name} is not packaging/debian/{path} as the build fills it"
            )
        else:
            v.fail(f"{packaging}: debian/{path} is not packaging/debian/{path}")


def extract(dsc, target, trusted=None):
    """dpkg-source --extract of <dsc> into <target>, as a user runs it: how it ended. With the
    keyring <trusted>, as ~/.gnupg/trustedkeys.gpg, its signature must be good."""
    home = {}
    if trusted:
        home = {"HOME": str(target.parent / "trusting")}
        (target.parent / "trusting" / ".gnupg").mkdir(mode=0o700, parents=True, exist_ok=True)
        shutil.copyfile(trusted, target.parent / "trusting" / ".gnupg" / "trustedkeys.gpg")
    return run(
        "dpkg-source",
        *(["--require-valid-signature"] if trusted else []),
        "--extract",
        dsc,
        target,
        check=False,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        env={**os.environ, **home},
    )


def extracted(v, dsc, wanted_dsc, tree):
    """Fails unless dpkg-source --extract, as a user runs it, extracts <dsc> into exactly what
    it makes of <wanted_dsc>, the source package made again, but the packaging, debian/, which
    is the Debian tarball's <tree>, whose checks name it."""
    target, again = v.scratch / "extracted", v.scratch / "extracted-again"
    trusted = check_files.signer(v) / "signer.gpg" if v.signer else None
    done = extract(dsc, target, trusted)
    if done.returncode != 0:
        v.fail(
            f"{dsc.name}: dpkg-source --extract fails, as it would for its users:\n{done.stdout}"
        )
        return
    extract(wanted_dsc, again)
    wanted = {path: again / path for path in files_below(again) if not path.startswith("debian/")}
    wanted.update({path: tree / path for path in files_below(tree)})
    found = files_below(target)
    v.differ(
        f"{dsc.name}, as dpkg-source --extract makes it, beside the source archive and its"
        " packaging",
        found,
        sorted(wanted),
    )
    for path in [path for path in found if path in wanted]:
        if (target / path).read_bytes() != wanted[path].read_bytes():
            v.fail(f"{dsc.name}, as dpkg-source --extract makes it: {path} is not the shipped one")


def debian_changelog(v, dsc, packaging, changelog):
    """The source package's debian/changelog begins with the release's version, is the build's,
    and is the changelog of this machine's .deb."""
    first = changelog.read_text(encoding="utf-8").split("\n")[0] if changelog.exists() else ""
    if not first.startswith(f"reports ({v.version}-1) "):
        v.fail(f"{packaging.name}: debian/changelog begins [{first}], not with {v.version}-1")
    elif changelog.read_bytes() != (made(v).packaging / "changelog").read_bytes():
        v.fail(f"{packaging.name}: debian/changelog is not the build's, dated by CHANGELOG.md")
    deb = v.unpacked(v.deb)
    if deb and changelog.exists():
        built = deb / "usr/share/doc/reports/changelog.Debian.gz"
        if not built.exists() or gzip.decompress(built.read_bytes()) != changelog.read_bytes():
            v.fail(
                f"{v.deb} was not built from {dsc.name}: its changelog.Debian.gz"
                " is not the source package's debian/changelog"
            )


def wrapped_and_sorted(v, packaging, tree):
    """Fails where wrap-and-sort, as Debian's packagers keep their packaging with it, would
    rewrite a file of the Debian tarball's debian/, in <tree>."""
    done = run("wrap-and-sort", "--dry-run", cwd=tree, output=True)
    would = [line for line in done.splitlines()[1:] if line.strip()]  # below its heading
    if would:
        v.fail(f"{packaging}: wrap-and-sort would rewrite {listed(would)}")


def stated(commit):
    """The licences and the holders that the commit's files state, in their SPDX headers and
    in .reuse/dep5."""
    licences, holders = set(), set()
    for path in files_below(commit):
        source = (commit / path).read_bytes().decode("utf-8", errors="replace")
        header = r"^[^A-Za-z0-9\n]*SPDX-{}: (.+?)(?: -->| \*/)?$"
        licences.update(re.findall(header.format("License-Identifier"), source, re.MULTILINE))
        for line in re.findall(header.format("FileCopyrightText"), source, re.MULTILINE):
            holders.add(re.sub(r"^(?:©|\(c\)|Copyright)? *[0-9, -]+ +", "", line))
    dep5 = (commit / ".reuse" / "dep5").read_text(encoding="utf-8")
    licences.update(re.findall(r"^License: (\S+)$", dep5, re.MULTILINE))
    for line in re.findall(r"^Copyright: (.+)$", dep5, re.MULTILINE):
        holders.add(re.sub(r"^[0-9, -]+ +", "", line))
    return licences, holders


def debian_copyright(v, packaging, copyright_file):
    """Fails unless the source package's debian/copyright, in DEP-5, names every licence and
    every holder that the commit's files state, and is the build's copyright file."""
    if not copyright_file.exists():
        v.fail(f"{packaging} has no debian/copyright")
        return
    text = copyright_file.read_text(encoding="utf-8")
    named = {
        SPDX_NAMES.get(name, name) for name in re.findall(r"^License: (\S+)$", text, re.MULTILINE)
    }
    holders = " ".join(re.findall(r"^Copyright: (.+(?:\n .+)*)", text, re.MULTILINE))
    licences, held = stated(v.commit)
    for licence in sorted(licences - named):
        v.fail(f"{packaging}: debian/copyright does not name the licence {licence}")
    for holder in sorted(held):
        if holder not in holders:
            v.fail(f"{packaging}: debian/copyright does not name the holder {holder}")
    if copyright_file.read_bytes() != made(v).copyright.read_bytes():
        v.fail(f"{packaging}: debian/copyright is not the build's copyright file, byte for byte")


def package_copyrights(v):
    """Fails unless every .deb carries the build's copyright file, byte for byte."""
    for deb, _ in v.packages_of.values():
        copyright_of(v, deb)


def copyright_of(v, name):
    """Fails unless the package <name> carries the build's copyright file, byte for byte; the
    check of its files names it where it has none."""
    folder = v.folder(name, "usr", "share", "doc", "reports")
    if not folder or not (folder / "copyright").exists():
        return
    if (folder / "copyright").read_bytes() != made(v).copyright.read_bytes():
        v.fail(
            f"{name}: usr/share/doc/reports/copyright is not the build's copyright file, byte"
            " for byte"
        )
