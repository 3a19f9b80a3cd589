# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's parts that hold dist/'s own files to the release: the signature and the sums, which
come first, then the listing, the archives and the Linux archives' programs. None of them runs
anything that dist/ carries."""

import os
import re
import subprocess
import tarfile
import zipfile

import signature as openpgp
from common import (
    MAINTAINER,
    ROOT,
    buildinfos,
    carried,
    changes_file,
    facts,
    files_below,
    machines,
    members,
    release_files,
    repository_top,
    rpm_version,
    run,
    say,
    sha256,
    source_package,
    test_script,
    windows,
)

SUMS = "SHA256SUMS"
MARKS = [
    "Type: +DYN",
    r"\(FLAGS_1\)[^\n]* PIE",
    r"\n +GNU_RELRO ",
    r"\(FLAGS\)[^\n]*BIND_NOW",
    r"\n +GNU_STACK [^\n]* RW +0x",
]


# SHA256SUMS.asc, by a key of the keyring: what proves that the sums are the key holder's. A
# dist/ that nothing is to check the signature of is unverified, unless it is meant to be
# unsigned, as make's own snapshot without a key is.
def signature(v):
    signed = (v.dist / openpgp.NAME).exists()
    if v.options.unsigned:
        there = "there, unchecked" if signed else "not there"
        say(
            f"checked no signature: --unsigned, as dist/ is meant to be ({openpgp.NAME} is {there})"
        )
        return
    if not v.keyring:
        there = "there" if signed else "not there either"
        v.fail(
            "checked no signature: no --keyring names the release's public key, and the"
            f" repository has no KEYS ({openpgp.NAME} is {there}), so the release is unverified"
            " (--unsigned, where it is meant to be unsigned)"
        )
        return
    checked = openpgp.check(v.dist, v.keyring, v.scratch, pinned=v.options.fingerprint)
    for fault in checked.faults:
        v.fail(fault)
    if not checked.faults:
        v.signer = checked
        by = f", by its subkey {checked.subkey}" if checked.subkey else ""
        pinned = ", as --fingerprint pins it" if v.options.fingerprint else ""
        say(f"{openpgp.NAME}: a good signature of SHA256SUMS by the key {checked.key}{by}{pinned}")


# SHA256SUMS lists every other file of dist/, each with its right sum: what ties each file to
# the signature.
def sums(v):
    path = v.file(SUMS)
    if not path:
        return
    names = []
    for line in path.read_text().splitlines():
        entry = re.fullmatch(r"([0-9a-f]+)  (.+)", line)
        if not entry:
            v.fail(f"SHA256SUMS: not a sum: {line}")
            continue
        names.append(entry[2])
        if (v.dist / entry[2]).is_file() and sha256(v.dist / entry[2]) != entry[1]:
            v.fail(f"SHA256SUMS: the sum of {entry[2]} is wrong")
    others = [name for name in v.present if name not in (SUMS, openpgp.NAME)]
    v.differ("SHA256SUMS, beside every other file of dist/", names, others)


# The signatures that Debian's and rpm's own tools check, each by the key that signed
# SHA256SUMS.asc: dscverify the .changes, and through it the .dsc, each .buildinfo and the sums
# of every file that it lists; rpm each RPM's.
def signatures(v):
    if v.signer is None:
        say("checked no signature of the packages, as none of SHA256SUMS is checked")
        return
    before = len(v.failures)
    texts = [changes_file(v.version), source_package(v.version)[0], *buildinfos(v.version).values()]
    for path in filter(None, map(v.file, texts)):
        clear_signature(v, path)
    changes = v.file(changes_file(v.version))
    if changes:
        listed_files = re.findall(
            r"^ [0-9a-f]{32} [0-9]+ \S+ \S+ (\S+)$", changes.read_text(), re.M
        )
        debs = [deb for deb, _ in v.packages_of.values()]
        wanted = [*source_package(v.version), *debs, *buildinfos(v.version).values()]
        v.differ(f"{changes.name}'s Files", sorted(listed_files), sorted(wanted))
        dscverify(v, changes)
    for _, rpm in v.packages_of.values():
        path = v.file(rpm)
        if path:
            rpm_signature(v, path)
    if len(v.failures) == before:
        say(
            f"the .changes, the .dsc, each .buildinfo and each RPM: signed by the key"
            f" {v.signer.key}, as dscverify, dpkg-source and rpm -K check them"
        )


def clear_signature(v, path, signer=None, *, name=None):
    """Fails unless <path> (<name>, by default its file name) is clear-signed by the key that
    signed SHA256SUMS.asc, <signer>'s (signature.Checked; by default v.signer, this
    release's), by verify's policy; returns whether it is clear-signed at all."""
    name = name or path.name
    if not path.read_bytes().startswith(b"-----BEGIN PGP SIGNED MESSAGE-----"):
        v.fail(f"{name} is not clear-signed, where SHA256SUMS.asc is signed")
        return False
    signed_by(v, path, signer, name=name)
    return True


def signed_by(v, path, signer=None, *, name=None, data=None):
    """Fails unless <path> (<name>, by default its file name) is a good signature, of the file
    <data> or, where None, of its own clear-signed text, by the key that signed
    SHA256SUMS.asc, <signer>'s (by default v.signer), with v.keyring and by verify's policy:
    of class 00, a binary document's, as gpg --detach-sign makes one, or 01, a text's, as
    gpg --clearsign does."""
    name = name or path.name
    signer = signer or v.signer
    kind = openpgp.TEXT if data is None else openpgp.BINARY
    checked = openpgp.check_file(path, v.keyring, v.scratch, data=data, kind=kind, name=name)
    for fault in checked.faults:
        v.fail(fault)
    if checked.key and checked.key != signer.key:
        v.fail(
            f"{name} is signed by the key {checked.key}, not by {signer.key}, as"
            " SHA256SUMS.asc is"
        )


def dscverify(v, changes):
    """Fails unless dscverify, with the key that signed SHA256SUMS.asc alone, takes
    <changes>: its signature, and the signatures and the sums of every file that it lists."""
    done = run(
        "dscverify",
        "--no-conf",
        "--no-default-keyrings",
        f"--keyring={signer(v) / 'signer.gpg'}",
        changes.name,
        cwd=v.dist,
        check=False,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
    )
    if done.returncode != 0:
        v.fail(
            f"dscverify refuses {changes.name}, with the key that signed SHA256SUMS.asc:"
            f"\n{done.stdout}"
        )


def signer(v):
    """A folder of the key that signed SHA256SUMS.asc alone, made once: signer.gpg, as gpgv,
    dscverify and dpkg-source read it, and rpm's database of it, rpmdb/."""
    folder = v.scratch / "signer"
    if folder.exists():
        return folder
    home = folder / "gnupg"
    home.mkdir(mode=0o700, parents=True)
    binary = folder / "keyring.gpg"
    binary.write_bytes(openpgp.dearmored(v.keyring.read_bytes()))
    gpg = ["gpg", f"--homedir={home}", "--batch", "--quiet"]
    run(*gpg, "--import", binary, stderr=subprocess.DEVNULL)
    with open(folder / "signer.gpg", "wb") as out:
        run(*gpg, "--export", v.signer.key, stdout=out)
    with open(folder / "signer.asc", "wb") as out:
        run(*gpg, "--armor", "--export", v.signer.key, stdout=out)
    run("rpmkeys", f"--dbpath={folder / 'rpmdb'}", "--import", folder / "signer.asc")
    return folder


def rpm_signature(v, path):
    """Fails unless rpm -K, with the key that signed SHA256SUMS.asc alone, takes the RPM
    <path>'s signature and digests, and its signature is made with a digest that verify
    takes."""
    done = run(
        "rpmkeys",
        f"--dbpath={signer(v) / 'rpmdb'}",
        "--define=_pkgverify_level all",  # an RPM without a signature fails
        "--checksig",
        "--verbose",
        path,
        check=False,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
    )
    if done.returncode != 0:
        v.fail(
            f"rpm -K refuses {path.name}, with the key that signed SHA256SUMS.asc:\n{done.stdout}"
        )
        return
    digest = re.search(r"Header V4 \S+/(\S+) Signature", done.stdout)
    taken = {name.replace("-", "") for name in openpgp.DIGESTS.values()}  # as rpm names them
    if not digest or digest[1] not in taken:
        v.fail(
            f"{path.name} is signed with {digest[1] if digest else 'no digest named'}, which"
            " verify refuses, as it refuses SHA-1"
        )


# dist/ holds exactly the files that the release makes, and the README's Download table a
# row for each; the source archive carries the time stamp, the version and a maintainer.
def listing(v):
    expected = release_files(v.version)
    v.differ(
        "dist/, as the release makes it",
        v.present,
        [name for name in expected if name != openpgp.NAME or (v.dist / name).exists()],
        f" ({openpgp.NAME} is where the release is signed)",
    )
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    download = readme[readme.find("\n## Download\n") :]
    rows = sorted(
        row.replace("V", rpm_version(v.version) if row.endswith(".rpm") else v.version)
        for row in re.findall(r"\n\| `([^`]+)` \|", download)
    )
    v.differ("README.md's Download table, beside the files that the release makes", rows, expected)
    source = v.file(f"{v.top('source')}.tar.gz")
    if not source:
        return
    for name, value in ((".source-date-epoch", v.epoch), (".release-version", v.version)):
        if carried(source, name) != str(value):
            v.fail(f"{source.name} carries in {name} [{carried(source, name)}], not {value}")
    if not MAINTAINER.fullmatch(carried(source, ".release-maintainer")):
        v.fail(
            f"{source.name} carries in .release-maintainer"
            f" [{carried(source, '.release-maintainer')}], not a maintainer: Name <address>"
        )


def entries(archive):
    """The members of a .tar.gz, (path, member), or of a zip, (path, None)."""
    if archive.name.endswith(".zip"):
        with zipfile.ZipFile(archive) as zipped:
            return [(name.rstrip("/"), None) for name in zipped.namelist()]
    with tarfile.open(archive) as tarred:
        return [(entry.name, entry) for entry in tarred.getmembers()]


# Each archive has one top folder, named as the file, and holds exactly the files that it
# must, beside the notices of licenses/ (None: any), with modes 644, or 755 for a folder or a
# file of <executables>, owner 0 and every time SOURCE_DATE_EPOCH in a .tar.gz; a zip holds
# files only, whose times are local, to two seconds, and which have no owner.
def check_archive(v, archive, top, wanted, executables):
    files = []
    for path, entry in entries(archive):
        if not (path == top or path.startswith(f"{top}/")):
            v.fail(f"{archive.name}: {path} is not in the top folder {top}/")
            continue
        relative = path[len(top) + 1 :]
        if entry is None:
            files.append(relative)
            continue
        if not (entry.isfile() or entry.isdir()):
            v.fail(f"{archive.name}: an entry that is not a plain file or folder: {path}")
            continue
        if entry.isfile():
            files.append(relative)
        mode = 0o755 if entry.isdir() or relative in executables else 0o644
        if (entry.mode, entry.uid, entry.gid, entry.mtime) != (mode, 0, 0, v.epoch):
            v.fail(
                f"{archive.name}: {path}: mode {entry.mode:o}, owner"
                f" {entry.uid}/{entry.gid}, time {entry.mtime}, not {mode:o} 0/0"
                f" {v.epoch}"
            )
    if wanted is not None:
        files = [file for file in files if not re.fullmatch("licenses/[^/]+", file)]
        v.differ(f"{archive.name}, beside what it must hold", sorted(files), wanted)


def archives(v):
    kib = facts()["archive_kib"]
    count = len(facts()["programs"])
    programs = {f"bin/{program}" for program in facts()["programs"]}
    for name, machine in machines().items():
        archive = v.file(f"{v.top('linux', name)}.tar.gz")
        if not archive:
            continue
        check_archive(v, archive, v.top("linux", name), members("linux"), programs)
        bound = (count * int(machine["kib"]) + kib) * 1024
        size = archive.stat().st_size
        if size > bound:
            v.fail(
                f"{archive.name} weighs {size} bytes, more than {count} programs of"
                f" {machine['kib']} KiB (cmake/machines.txt) and {kib} KiB for the rest"
            )
    for name in windows():
        archive = v.file(f"{v.top('windows', name)}.zip")
        if archive:
            check_archive(v, archive, v.top("windows", name), members("windows"), set())
    zip_programs(v)
    # The source archive: its files are the commit's, whose executables keep their mode.
    archive = v.file(f"{v.top('source')}.tar.gz")
    if archive:
        commit = v.commit
        executables = {path for path in files_below(commit) if os.access(commit / path, os.X_OK)}
        check_archive(v, archive, v.top("source"), None, executables)
    # The repositories: their files, which the part repository lists, hold no program.
    archive = v.file(f"{repository_top(v.version)}.tar.gz")
    if archive:
        check_archive(v, archive, repository_top(v.version), None, set())


def elf_kind(machine, scratch):
    """The class, byte order and CPU of what <machine>'s cross compiler makes."""
    probe = scratch / f"{machine['machine']}.o"
    run(f"{machine['triple']}-gcc", "-x", "c", "-c", "/dev/null", "-o", probe)
    header = run(f"{machine['triple']}-readelf", "--file-header", probe, output=True)
    return re.findall(ELF_KIND, header)


ELF_KIND = r"\n +(?:Class|Data|Machine): +[^\n]+"


# Each Linux archive's program is for its machine, of the kind, byte order and CPU of what
# that machine's cross compiler makes; static, without an interpreter, and hardened; its
# segments aligned to its kernels' largest pages; and no heavier, stripped and compressed,
# than its machine's bound.
def linux(v):
    for name, machine in machines().items():
        top = v.top("linux", name)
        folder = v.folder(f"{top}.tar.gz", top, "bin")
        if not folder:
            continue
        kind = elf_kind(machine, v.scratch)
        for program in facts()["programs"]:
            file = folder / program
            if file.exists():
                linux_program(v, top, machine, file, kind)
    package_programs(v)


def of_kind(v, what, found, machine, kind):
    """Fails unless the program <what> is of the class, byte order and CPU, <found>, of what
    <machine>'s cross compiler makes, <kind>."""
    if found != kind:
        v.fail(
            f"{what} is a program of [{' '.join(' '.join(found).split())}], not of"
            f" {machine['machine']}'s [{' '.join(' '.join(kind).split())}]"
        )


def linux_program(v, top, machine, file, kind):
    """One program of a Linux archive, <file>, held to its <machine> and <kind>."""
    program = file.name
    triple = machine["triple"]
    elf = run(
        f"{triple}-readelf",
        "--wide",
        "--file-header",
        "--program-headers",
        "--dynamic",
        file,
        output=True,
    )
    of_kind(v, f"{top}: bin/{program}", re.findall(ELF_KIND, elf), machine, kind)
    for mark in MARKS:
        if not re.search(mark, elf):
            v.fail(f"{top}: bin/{program} lacks the mark {mark}")
    pages = test_script(
        "check-pages.cmake", READELF=f"{triple}-readelf", KIB=machine["page"], PROGRAM_FILE=file
    )
    if pages.returncode != 0:
        v.fail(
            f"{top}: bin/{program}'s segments are not aligned to its kernels'"
            f" pages: {pages.stdout}"
        )
    if re.search(r"program interpreter|\(NEEDED\)", elf):
        v.fail(f"{top}: bin/{program} is not static: it needs a loader or a library")
    size = len(gzipped(file))
    if size > int(machine["kib"]) * 1024:
        v.fail(
            f"{top}: bin/{program} weighs {size} bytes compressed, more than"
            f" its {machine['kib']} KiB (cmake/machines.txt)"
        )


def gzipped(file):
    """<file> as gzip -9n compresses it, as the build's size test weighs it."""
    return subprocess.run(
        ["gzip", "-9n", "--stdout", file], check=True, stdout=subprocess.PIPE
    ).stdout


# Each program of each machine's .deb and .rpm is for that machine: of the kind, byte order and
# CPU of what its cross compiler makes, as a Linux archive's is.
def package_programs(v):
    for name, files in v.packages_of.items():
        machine = machines()[name]
        kind = elf_kind(machine, v.scratch)
        for package in files:
            folder = v.folder(package, "usr", "bin")
            if folder:
                package_kinds(v, package, machine, folder, kind)


def package_kinds(v, package, machine, folder, kind):
    """The programs of <package>, in <folder>, held to their <machine> and <kind>."""
    for program in facts()["programs"]:
        if not (folder / program).exists():
            continue  # the part packages names what a package lacks
        header = run(f"{machine['triple']}-readelf", "--file-header", folder / program, output=True)
        of_kind(v, f"{package}: usr/bin/{program}", re.findall(ELF_KIND, header), machine, kind)


def coff_machine(machine, scratch):
    """The COFF Machine field of what <machine>'s MinGW-w64 cross compiler makes, a row of
    cmake/windows.txt: an object's COFF header comes first."""
    probe = scratch / f"windows-{machine['machine']}.o"
    run(f"{machine['triple']}-g++-posix", "-x", "c++", "-c", "/dev/null", "-o", probe)
    return int.from_bytes(probe.read_bytes()[:2], "little")


def pe_machine(file):
    """The COFF Machine field of the PE program <file>, or None where it is no PE program: the
    MS-DOS header's e_lfanew, at 0x3c, gives where "PE\\0\\0" and the COFF header follow."""
    data = file.read_bytes()
    if data[:2] != b"MZ" or len(data) < 0x40:
        return None
    start = int.from_bytes(data[0x3C:0x40], "little")
    if data[start : start + 4] != b"PE\0\0" or len(data) < start + 6:
        return None
    return int.from_bytes(data[start + 4 : start + 6], "little")


# Each program of each zip is a PE program of the zip's machine, by its COFF Machine field.
def zip_programs(v):
    for name, machine in windows().items():
        top = v.top("windows", name)
        folder = v.folder(f"{top}.zip", top)
        wanted = coff_machine(machine, v.scratch) if folder else None
        for program in facts()["programs"] if folder else ():
            file = folder / f"{program}.exe"
            if not file.exists():
                continue  # the part archives names what a zip lacks
            found = pe_machine(file)
            if found is None:
                v.fail(f"{top}.zip: {program}.exe is not a PE program (no MZ and PE headers)")
            elif found != wanted:
                v.fail(
                    f"{top}.zip: {program}.exe is a program of the PE machine {found:#06x}, not"
                    f" of {name}'s {wanted:#06x}, what its cross compiler makes"
                )
