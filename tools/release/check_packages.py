# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's part of the packages: what each machine's .deb and .rpm hold and say, member for
member and field for field, as the build makes them, which only reads them; and the installs of
the other machines' packages, which run dpkg and rpm on them, and so come after every part that
only reads."""

import functools
import hashlib
import io
import os
import re
import shlex
import shutil
import subprocess
import tarfile
from pathlib import Path

import debian
from check_source import copyright_of, described, made, member_path, same_fields
from common import facts, machines, members, rpm_version, run, say, test_script

# The locale in which a reader of each language of the man pages reads them.
LOCALES = {"cs": "cs_CZ.UTF-8"}
# What a package may run as it is installed, upgraded or removed: the project's have none.
DEB_SCRIPTS = ("preinst", "postinst", "prerm", "postrm", "config", "triggers")
DEB_CONTROL = ["control", "md5sums"]
RPM_SCRIPTS = ("--scripts", "--triggers", "--filetriggers")
# The fields of a .deb's control file that checks of their own name.
DEB_OWN_FIELDS = ("Package", "Version", "Architecture")
# A .deb's members, as dpkg-deb builds it: the format's version, then the control area and the
# files, each a tarball that dpkg-deb may compress.
DEB_AR = r"debian-binary control\.tar(\.(gz|xz|zst))? data\.tar(\.(gz|xz|zst))?"
# What the header of an .rpm says beside its name, version, release and machine, which rpmbuild
# takes from the spec, as rpmspec reads it, and the packager, which make.py defines.
RPM_TAGS = (
    "EPOCH",
    "SUMMARY",
    "DESCRIPTION",
    "LICENSE",
    "GROUP",
    "URL",
    "VENDOR",
    "DISTRIBUTION",
    "PACKAGER",
    "PREFIXES",
    "PROVIDENEVRS",
    "CONFLICTNEVRS",
    "OBSOLETENEVRS",
    "RECOMMENDNEVRS",
    "SUGGESTNEVRS",
    "SUPPLEMENTNEVRS",
    "ENHANCENEVRS",
    "CHANGELOGTIME",
    "CHANGELOGNAME",
    "CHANGELOGTEXT",
)
# What rpmbuild requires of the rpm that installs any package it builds that uses no other
# feature of rpm's (such as file capabilities or scriptlets).
RPMLIB = (
    "rpmlib(CompressedFileNames) <= 3.0.4-1",
    "rpmlib(FileDigests) <= 4.6.0-1",
    "rpmlib(PayloadFilesHavePrefix) <= 4.0-1",
)
# And of a snapshot's, whose version holds a caret, which rpm sorts so since 4.15.
RPMLIB_SNAPSHOT = ("rpmlib(CaretInVersions) <= 4.15.0-1",)


def version_key(text):
    return tuple(int(part) for part in text.split("."))


def glibc_needed(folder):
    """The newest GLIBC_ version that a program in <folder> needs of the C library; a file
    that readelf cannot read needs none (the members' check names it)."""
    versions = ["0"]
    for program in sorted(Path(folder).iterdir()):
        needs = run(
            "readelf",
            "--version-info",
            "--wide",
            program,
            output=True,
            check=False,
            stderr=subprocess.DEVNULL,
        )
        versions += re.findall(r"Name: GLIBC_([0-9.]+)", needs)
    return max(versions, key=version_key)


def executable(path):
    """Whether the build installs <path>, under the prefix, as a program (install(PROGRAMS))."""
    return path in [f"bin/{program}" for program in facts()["programs"]]


# Each machine's .deb and .rpm hold exactly their files, each of its kind, mode and owner, and
# no maintainer script, and their fields are those that the build gives them: the package, its
# version, its machine, the dependency on the C library, at least of the version that its
# programs need, and all else as debian/control and the spec say.
def packages(v):
    for machine, (deb_name, rpm_name) in v.packages_of.items():
        row = machines()[machine]
        deb = v.file(deb_name)
        if deb:
            deb_package(v, deb, row)
        rpm = v.file(rpm_name)
        if rpm:
            rpm_package(v, rpm, row)


def tar_of(deb, which):
    """The members of <deb>'s control area (--ctrl-tarfile) or files (--fsys-tarfile), each
    (its TarInfo, its bytes or None)."""
    data = subprocess.run(["dpkg-deb", which, deb], check=True, stdout=subprocess.PIPE).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        return [
            (info, archive.extractfile(info).read() if info.isreg() else None) for info in archive
        ]


def deb_package(v, deb, machine):
    ar_members(v, deb)
    files = deb_members(v, deb)
    control = control_area(v, deb)
    for field, pattern in (
        ("Package", "^reports$"),
        ("Version", f"^{re.escape(v.version)}-1$"),
        ("Architecture", f"^{machine['arch']}$"),
        ("Depends", "(^|, )libc6( |,|$)"),
    ):
        value = debian.fields(deb, field)[0]
        if not re.search(pattern, value):
            v.fail(f"{deb.name}: its field {field} is [{value}], not as {pattern} says")
    depends = debian.fields(deb, "Depends")[0]
    least = re.search(r"(?:^|, )libc6 \(>= ([0-9.]+)[^)]*\)", depends)
    if "control" in control:
        control_file(v, deb, machine, control, files, least=least and least[1])
    folder = v.folder(deb.name, "usr", "bin")
    if not folder:
        return
    # The C library that it depends on is one that has every version its programs need.
    needed = glibc_needed(folder)
    if not least or version_key(least[1]) < version_key(needed):
        v.fail(
            f"{deb.name} depends on [{depends}], but its programs need glibc {needed}"
            " (readelf --version-info)"
        )


def ar_members(v, deb):
    """Fails unless <deb>, an ar archive, holds what dpkg-deb builds: debian-binary, of the
    format 2.0, the control area and the files, nothing beside."""
    data, names, at, version = deb.read_bytes(), [], 8, b""
    while data.startswith(b"!<arch>\n") and at + 60 <= len(data):
        size = int(data[at + 48 : at + 58].decode(errors="replace").strip() or "0")
        names.append(data[at : at + 16].decode(errors="replace").strip().rstrip("/"))
        if names[-1] == "debian-binary":
            version = data[at + 60 : at + 60 + size]
        at += 60 + size + size % 2
    if not re.fullmatch(DEB_AR, " ".join(names)) or version != b"2.0\n":
        v.fail(
            f"{deb.name}: its ar members are [{', '.join(names)}], debian-binary saying"
            f" {version!r}, not debian-binary (2.0), control.tar and data.tar as dpkg-deb"
            " builds them"
        )


def deb_members(v, deb):
    """Fails unless <deb>'s files are what it must hold, and each member, a folder of them
    too, is of the kind, mode and owner that the build gives it: root's, a program 755, all
    else 644. Returns its members, {TarInfo: bytes}, or None where they are not the build's.
    """
    entries = tar_of(deb, "--fsys-tarfile")
    paths = [member_path(info) for info, _ in entries]
    found = sorted(
        path.removeprefix("./usr/")
        for (info, _), path in zip(entries, paths)
        if info.isreg() and path.startswith("./usr/")
    )
    v.differ(f"{deb.name}, beside what it must hold", found, members("deb"))
    named = set(found) ^ set(members("deb"))  # the check before names these
    wanted = {"./": "drwxr-xr-x root/root 0/0 ./"}
    for path in members("deb"):
        parts = f"./usr/{path}".split("/")
        for depth in range(2, len(parts)):
            folder = "/".join(parts[:depth]) + "/"
            wanted[folder] = f"drwxr-xr-x root/root 0/0 {folder}"
        mode = "rwxr-xr-x" if executable(path) else "rw-r--r--"
        if path not in named:
            wanted[f"./usr/{path}"] = f"-{mode} root/root 0/0 ./usr/{path}"
    shown = [
        described(info, path)
        for (info, _), path in zip(entries, paths)
        if not (info.isreg() and path.removeprefix("./usr/") in named)
    ]
    before = len(v.failures)
    v.differ(
        f"{deb.name}'s members, of their kinds, modes and owners, as the build makes them",
        shown,
        list(wanted.values()),
    )
    whole = len(v.failures) == before and not named
    return {info: data for info, data in entries} if whole else None


def control_area(v, deb):
    """Fails unless <deb>'s control area holds only what dh_builddeb puts there, no maintainer
    script, each member root's, 644 (a folder 755). Returns {name: bytes} of its files."""
    entries = tar_of(deb, "--ctrl-tarfile")
    files = {member_path(info).removeprefix("./"): data for info, data in entries}
    files = {name: data for name, data in files.items() if name}
    scripts = [name for name in sorted(files) if name in DEB_SCRIPTS]
    if scripts:
        v.fail(
            f"{deb.name}: its control area holds the maintainer scripts [{', '.join(scripts)}],"
            " which the project's packages never have: nothing of it is installed"
        )
    v.differ(f"{deb.name}'s control area, beside what it must hold", sorted(files), DEB_CONTROL)
    v.differ(
        f"{deb.name}'s control area's members, of their kinds, modes and owners",
        [
            described(info, member_path(info))
            for info, _ in entries
            if member_path(info).removeprefix("./") in ["", *DEB_CONTROL]
        ],
        ["drwxr-xr-x root/root 0/0 ./"]
        + [f"-rw-r--r-- root/root 0/0 ./{name}" for name in DEB_CONTROL if name in files],
    )
    return files


def installed_size(files):
    """The Installed-Size that dpkg-gencontrol gives a package of <files> ({TarInfo: bytes}):
    a KiB for each member but a regular file or link, which counts its size in KiB, rounded
    up, and a hard link, which counts as its file; and one for DEBIAN/, which the package's
    build folder holds when dh_gencontrol runs."""
    kib = 1
    for info in files:
        if info.isreg() or info.issym():
            kib += -(-info.size // 1024)
        elif not info.islnk():
            kib += 1
    return kib


def shlibs(v, deb, depends):
    """What dpkg-shlibdeps makes of <deb>'s programs: a dependency on the package of each
    library that they need, named by Debian's policy for its soname (libc.so.6: libc6,
    libgcc_s.so.1: libgcc-s1), at least of a version that <depends> may give, sorted."""
    folder = v.folder(deb.name, "usr", "bin")
    sonames = set()
    for program in sorted(folder.iterdir()) if folder else []:
        dynamic = run(
            "readelf",
            "--dynamic",
            "--wide",
            program,
            output=True,
            check=False,
            stderr=subprocess.DEVNULL,  # a file that is no program: the members' check names it
        )
        sonames.update(re.findall(r"\(NEEDED\) +Shared library: \[(.+?)\]", dynamic))
    least = dict(re.findall(r"(?:^|, )(\S+) \(>= ([^()\s]+)\)(?=, |$)", depends))
    names = set()
    for soname in sonames:
        name, _, number = soname.partition(".so.")
        name = name.replace("_", "-").lower()
        names.add(f"{name}-{number}" if name[-1].isdigit() else f"{name}{number}")
    return ", ".join(f"{name} (>= {least.get(name, '?')})" for name in sorted(names))


def control_file(v, deb, machine, control, files, *, least):
    """Fails unless <deb>'s control file is what dpkg-gencontrol makes of the build's
    debian/control and debian/changelog, with the Installed-Size of its files and the
    dependencies that dpkg-shlibdeps makes (where the check of the C library's passes), and its
    md5sums what dh_md5sums makes of its files."""
    found = debian.stanzas(control["control"].decode("utf-8", errors="replace"))[0]
    depends = shlibs(v, deb, found.get("Depends", "")) if least else found.get("Depends", "")
    # Where the files are not the build's, their check names them, not their size and sums.
    size = installed_size(files) if files is not None else found.get("Installed-Size", "")
    text = run(
        "dpkg-gencontrol",
        f"-c{made(v).packaging / 'control'}",
        f"-l{made(v).packaging / 'changelog'}",
        "-O",
        f"-Vshlibs:Depends={depends}",
        "-Vmisc:Depends=",
        f"-VInstalled-Size={size}",
        cwd=v.scratch,
        output=True,
        env={**os.environ, "DEB_HOST_ARCH": machine["arch"]},
    )
    wanted = debian.stanzas(text)[0]
    for name in DEB_OWN_FIELDS:
        found.pop(name, None)
        wanted.pop(name, None)
    same_fields(
        v,
        deb.name,
        found,
        wanted,
        listed=f"{deb.name}'s control fields, beside those that dpkg-gencontrol makes",
        made_so="which dpkg-gencontrol makes of the build's debian/control and of its files",
    )
    if files is None:
        return
    sums = sorted(
        (member_path(info).removeprefix("./"), hashlib.md5(data).hexdigest())
        for info, data in files.items()
        if info.isreg()
    )
    if control.get("md5sums") != "".join(f"{md5}  {path}\n" for path, md5 in sums).encode():
        v.fail(f"{deb.name}: its md5sums are not those of its files, as dh_md5sums makes them")


def rpm_query(rpm, *options):
    """rpm's query of <rpm>, whose signature the part signatures checks."""
    return run("rpm", "--query", "--package", "--nosignature", *options, rpm, output=True)


# An .rpm's files: each one's kind and mode, owner, flags, capabilities, link, size and path.
RPM_FILES = (
    "[%{FILEMODES:perms}\t%{FILEUSERNAME}/%{FILEGROUPNAME}\t%{FILEFLAGS:fflags}\t%{FILECAPS}"
    "\t%{FILELINKTOS}\t%{FILESIZES}\t%{FILENAMES}\n]"
)


def rpm_package(v, rpm, machine):
    rows = rpm_members(v, rpm)
    for option in RPM_SCRIPTS:
        scripts = rpm_query(rpm, option).strip()
        if scripts:
            v.fail(
                f"{rpm.name} holds scriptlets (rpm {option}), which the project's packages"
                f" never have: nothing of it is installed:\n{scripts}"
            )
    header = rpm_query(rpm, "--queryformat", "%{NAME} %{VERSION} %{RELEASE} %{ARCH}")
    wanted = f"reports {rpm_version(v.version)} 1 {machine['rpm']}"
    if header != wanted:
        v.fail(f"{rpm.name}: its header says [{header}], not [{wanted}]")
    rpm_header(v, rpm, machine, rows)
    folder = v.folder(rpm.name, "usr", "bin")
    if not folder:
        return
    requires = rpm_query(rpm, "--requires")
    needed = glibc_needed(folder)
    if not re.search(rf"^libc\.so\.6\(GLIBC_{re.escape(needed)}\)", requires, re.M):
        v.fail(
            f"{rpm.name} requires no C library with GLIBC_{needed}, which its programs"
            f" need (readelf --version-info): {requires}"
        )
    rpm_requires(v, rpm, machine, folder, requires)
    copyright_of(v, rpm.name)


@functools.cache
def rpm_eval(*expressions):
    """What rpm makes of each of <expressions>, a line each, with make.py's macros."""
    import make  # at the call, not as this module loads: make imports verify, which imports it

    defines = [f"--define={macro}" for macro in make.RPM_MACROS]
    options = [f"--eval={expression}" for expression in expressions]
    return run("rpm", *defines, *options, output=True).split("\n")[: len(expressions)]


def rpm_wanted(v, named):
    """The files and folders of an .rpm as the build makes them, described as rpm_described
    describes them, but those of <named>: the folders that the spec's %files names with %dir
    (rpmspec --parse, which expands its macros), and the folder of its licences, and each
    file that it must hold, root's, a program 755 and all else 644, flagged as documentation
    under rpm's documentation folders and as a licence where %license names it."""
    spec = run("rpmspec", "--parse", made(v).spec, output=True, stderr=subprocess.DEVNULL)
    folders = re.findall(r"^%dir (.+)$", spec, re.MULTILINE)
    # A licence of the source tree goes into the package's own folder of the licences, which
    # rpm makes, named as the spec's _docdir_fmt names it.
    licence_folder = f"{rpm_eval('%{_defaultlicensedir}')[0]}/reports"
    licences = []
    for licence in re.findall(r"^%license (.+)$", spec, re.MULTILINE):
        if not licence.startswith("/"):
            licence = f"{licence_folder}/{licence}"
            folders.append(licence_folder)
        licences.append(licence)
    documents = [folder for folder in rpm_eval("%{__docdir_path}")[0].split(":") if folder]
    wanted = [f"drwxr-xr-x root/root {folder}" for folder in dict.fromkeys(folders)]
    for path in [path for path in members("rpm") if path not in named]:
        mode = "-rwxr-xr-x" if executable(path) else "-rw-r--r--"
        flags = "d" if any(f"/usr/{path}".startswith(f"{folder}/") for folder in documents) else ""
        flags += "l" if f"/usr/{path}" in licences else ""
        wanted.append(f"{mode} root/root /usr/{path}" + (f" [{flags}]" if flags else ""))
    return sorted(wanted)


def rpm_described(row):
    """A file of an .rpm, a row of RPM_FILES, as ls writes it, and its flags and capabilities."""
    perms, owner, flags, caps, link, _, path = row
    text = f"{perms} {owner} {path}" + (f" -> {link}" if link else "")
    text += f" [{flags}]" if flags else ""
    return text + (f" capabilities {caps}" if caps not in ("", "(none)") else "")


def rpm_members(v, rpm):
    """Fails unless <rpm> holds exactly its files, and each file and folder is of the kind,
    mode, owner and flags that the build gives it; returns its rows of RPM_FILES."""
    rows = [line.split("\t") for line in rpm_query(rpm, "--queryformat", RPM_FILES).splitlines()]
    rows = [row for row in rows if len(row) == 7]
    files = sorted(
        row[6].removeprefix("/usr/")
        for row in rows
        if row[0].startswith("-") and row[6].startswith("/usr/")
    )
    v.differ(f"{rpm.name}, beside what it must hold", files, members("rpm"))
    named = set(files) ^ set(members("rpm"))
    v.differ(
        f"{rpm.name}'s files, of their kinds, modes, owners and flags, as the build makes them",
        sorted(
            rpm_described(row)
            for row in rows
            if not (row[0].startswith("-") and row[6].removeprefix("/usr/") in named)
        ),
        rpm_wanted(v, named),
    )
    return rows


def tagged(text):
    """{tag: its text} of what RPM_FORMAT makes."""
    pieces = re.split(r"<<([A-Z]+)>>", text)
    return dict(zip(pieces[1::2], pieces[2::2]))


RPM_FORMAT = "".join(f"<<{tag}>>[%{{{tag}}}\n]" for tag in RPM_TAGS)


def rpm_header(v, rpm, machine, rows):
    """Fails unless <rpm>'s header says what rpmbuild makes of the build's spec, as rpmspec
    reads it for <machine>, with make.py's packager, host and source package, and the size of
    its files."""
    found = tagged(rpm_query(rpm, "--queryformat", f"{RPM_FORMAT}<<BUILDHOST>>%{{BUILDHOST}}"))
    spec = run(
        "rpmspec",
        "--query",
        f"--target={machine['rpm']}-linux",
        f"--define=packager {v.maintainer}",
        "--queryformat",
        RPM_FORMAT,
        made(v).spec,
        output=True,
    )
    wanted = {**tagged(spec), "BUILDHOST": rpm_eval("%{_buildhost}")[0]}
    for tag in [tag for tag in wanted if found.get(tag) != wanted[tag]]:
        v.fail(
            f"{rpm.name}: its header's {tag} is [{found.get(tag, '')}], not [{wanted[tag]}],"
            " which rpmbuild makes of the build's spec"
        )
    size, summed = rpm_query(rpm, "--queryformat", "%{SIZE}"), sum(int(row[5]) for row in rows)
    source = rpm_query(rpm, "--queryformat", "%{SOURCERPM}")
    wanted = f"reports-{rpm_version(v.version)}-1.src.rpm"
    if size != str(summed) or source != wanted:
        v.fail(
            f"{rpm.name}: its header's size is {size} and its source package {source}, not"
            f" {summed}, the sizes of its files, and {wanted}"
        )


def rpm_requires(v, rpm, machine, folder, requires):
    """Fails unless <rpm> requires exactly what rpmbuild finds its programs need (rpm's
    elfdeps), what the spec requires, and rpmlib's features of every package."""
    generator = shlex.split(rpm_eval("%{__elf_requires}")[0])
    needs = run(*generator, *sorted(folder.iterdir()), output=True).split("\n")
    declared = run(
        "rpmspec",
        "--query",
        "--requires",
        f"--target={machine['rpm']}-linux",
        made(v).spec,
        output=True,
    ).split("\n")
    caret = "^" in rpm_version(v.version)
    v.differ(
        f"{rpm.name}'s Requires, beside what its programs need (rpm's elfdeps), what the spec"
        " requires and rpmlib's",
        sorted(requires.splitlines()),
        sorted({*needs, *declared, *RPMLIB, *(RPMLIB_SNAPSHOT if caret else ())} - {""}),
    )


# Each package of another machine installs in a root of its C library, where man finds each
# program's page in each language.
def installs(v):
    for machine, files in v.packages_of.items():
        if machine == v.this_machine:
            continue
        for name in files:
            root = installed(v, name)
            if root:
                man_pages(v, name, root / "usr" / "share" / "man")


@functools.cache
def installed(v, name):
    """The root in which dist/<name>, a package of another machine, is installed, once: a copy
    of the root of its C library and dpkg's record of it (debian.c_library); a .deb with dpkg,
    which must find what it depends on there, as an unprivileged user may, without a chroot (no
    maintainer script runs: the part packages refuses a package that has one); an .rpm with rpm
    --nodeps, as the root is Debian's, not RPM-based, where this user may chroot, which rpm
    --root does, else unpacked there, saying so. None where it does not install."""
    package = v.file(name)
    if package is None:
        return None
    machine = next(machines()[m] for m, files in v.packages_of.items() if name in files)
    root = debian.c_library(machine)
    target = v.scratch / f"installed-{name}"
    shutil.copytree(root, target, symlinks=True, ignore=shutil.ignore_patterns("debs", "admin"))
    # dpkg wants ldconfig and start-stop-daemon on PATH, where a user's PATH may not have
    # them, though it runs neither here.
    path = f"PATH={os.environ['PATH']}:/usr/sbin:/sbin"
    if package.suffix == ".deb":
        command = ["env", path, "dpkg", f"--root={target}", "--force-not-root"]
        command += ["--force-script-chrootless", "--log=/dev/null", "--install", package]
    elif os.geteuid() == 0:
        command = ["rpm", f"--root={target}", "--nodeps", "--ignorearch", "--nosignature"]
        command += ["--install", package]  # whose signature the part signatures checks
    else:
        say(f"{name}: unpacked, not installed, in its root: rpm --root needs root")
        command = ["sh", "-c", 'rpm2cpio "$1" | cpio --quiet -idm -D "$2"', "sh"]
        command += [package, target]
    done = run(*command, check=False, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        v.fail(f"{name} does not install in a root of {root.name}:\n{done.stdout}")
        return None
    return target


def man_pages(v, name, man):
    """man, looking in <man>, finds each program's page in each language."""
    for program in facts()["programs"]:
        for language, locale in (
            ("", "C"),
            *((f"{code}/", LOCALES[code]) for code in facts()["languages"]),
        ):
            done = test_script(
                "check-man-lookup.cmake",
                MAN="man",
                MANPATH=man,
                LOCALE=locale,
                PROGRAM_NAME=program,
                EXPECTED=f"{man}/{language}man1/{program}.1.gz",
                SOURCE=f"{v.commit}/man/{language}{program}.1",
            )
            if done.returncode != 0:
                v.fail(f"{name}, installed: {done.stdout.strip()}")
