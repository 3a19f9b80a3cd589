# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's parts of the packages: what each machine's .deb and .rpm hold and say, and the
Debian source package, which only read them; and the installs of the other machines' packages,
which run dpkg and rpm on them, and so come after every part that only reads."""

import functools
import gzip
import io
import os
import re
import shutil
import subprocess
import tarfile
from pathlib import Path

import debian
from common import (
    cache,
    facts,
    files_below,
    machines,
    members,
    run,
    say,
    sha256,
    source_package,
    test_script,
)

# The C libraries of the other machines' packages, which make.py fetches (debian.c_library).
C_LIBRARIES = cache("c-libraries")
# The locale in which a reader of each language of the man pages reads them.
LOCALES = {"cs": "cs_CZ.UTF-8"}
# What a package may run as it is installed, upgraded or removed: the project's have none.
DEB_SCRIPTS = ("preinst", "postinst", "prerm", "postrm", "config", "triggers")
DEB_CONTROL = ["control", "md5sums"]
RPM_SCRIPTS = ("--scripts", "--triggers", "--filetriggers")


def version_key(text):
    return tuple(int(part) for part in text.split("."))


def glibc_needed(folder):
    """The newest GLIBC_ version that a program in <folder> needs of the C library."""
    versions = ["0"]
    for program in sorted(Path(folder).iterdir()):
        needs = run("readelf", "--version-info", "--wide", program, output=True)
        versions += re.findall(r"Name: GLIBC_([0-9.]+)", needs)
    return max(versions, key=version_key)


# Each machine's .deb and .rpm hold exactly their files, and no maintainer script, and their
# fields name the package, its version, its machine and the dependency on the C library, at
# least of the version that its programs need.
def packages(v):
    for machine, (deb_name, rpm_name) in v.packages_of.items():
        row = machines()[machine]
        deb = v.file(deb_name)
        if deb:
            deb_package(v, deb, row)
        rpm = v.file(rpm_name)
        if rpm:
            rpm_package(v, rpm, row)


def deb_package(v, deb, machine):
    listing = run("dpkg-deb", "--contents", deb, output=True)
    files = sorted(re.findall(r"^-.* \./usr/(.+)$", listing, re.MULTILINE))
    v.differ(f"{deb.name}, beside what it must hold", files, members("deb"))
    control = control_area(deb)
    scripts = [name for name in control if name in DEB_SCRIPTS]
    if scripts:
        v.fail(
            f"{deb.name}: its control area holds the maintainer scripts [{', '.join(scripts)}],"
            " which the project's packages never have: nothing of it is installed"
        )
    v.differ(f"{deb.name}'s control area, beside what it must hold", control, DEB_CONTROL)
    for field, pattern in (
        ("Package", "^reports$"),
        ("Version", f"^{re.escape(v.version)}-1$"),
        ("Architecture", f"^{machine['arch']}$"),
        ("Depends", "(^|, )libc6( |,|$)"),
    ):
        value = debian.fields(deb, field)[0]
        if not re.search(pattern, value):
            v.fail(f"{deb.name}: its field {field} is [{value}], not as {pattern} says")
    folder = v.folder(deb.name, "usr", "bin")
    if not folder:
        return
    # The C library that it depends on is one that has every version its programs need.
    needed = glibc_needed(folder)
    depends = debian.fields(deb, "Depends")[0]
    least = re.search(r"(?:^|, )libc6 \(>= ([0-9.]+)[^)]*\)", depends)
    if not least or version_key(least[1]) < version_key(needed):
        v.fail(
            f"{deb.name} depends on [{depends}], but its programs need glibc {needed}"
            " (readelf --version-info)"
        )


def control_area(deb):
    """The names of the files in <deb>'s control area, sorted."""
    data = subprocess.run(
        ["dpkg-deb", "--ctrl-tarfile", deb], check=True, stdout=subprocess.PIPE
    ).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as area:
        names = [entry.name.removeprefix("./") for entry in area.getmembers()]
    return sorted(name for name in names if name not in (".", ""))


def rpm_query(rpm, *options):
    return run("rpm", "--query", "--package", *options, rpm, output=True)


def rpm_package(v, rpm, machine):
    listing = rpm_query(rpm, "--queryformat", "[%{FILEMODES:perms} %{FILENAMES}\n]")
    files = sorted(re.findall(r"^-.* /usr/(.+)$", listing, re.MULTILINE))
    v.differ(f"{rpm.name}, beside what it must hold", files, members("rpm"))
    for option in RPM_SCRIPTS:
        scripts = rpm_query(rpm, option).strip()
        if scripts:
            v.fail(
                f"{rpm.name} holds scriptlets (rpm {option}), which the project's packages"
                f" never have: nothing of it is installed:\n{scripts}"
            )
    header = rpm_query(rpm, "--queryformat", "%{NAME} %{VERSION} %{RELEASE} %{ARCH}")
    wanted = f"reports {v.version} 1 {machine['rpm']}"
    if header != wanted:
        v.fail(f"{rpm.name}: its header says [{header}], not [{wanted}]")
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


# The Debian source package: what its .dsc says, its upstream tarball, its packaging, and
# the .deb's changelog, which its debian/changelog is.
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
    text = dsc.read_text(encoding="utf-8")
    listed_sums = re.search(r"^Checksums-Sha256:\n((?: .+\n)+)", text, re.MULTILINE)
    found = sorted(listed_sums[1].split("\n")[:-1]) if listed_sums else []
    wanted = sorted(
        f" {sha256(path)} {path.stat().st_size} {path.name}" for path in (packaging, orig)
    )
    v.differ(f"{dsc.name}'s Checksums-Sha256", found, wanted)
    source = v.file(f"{v.top('source')}.tar.gz")
    if source and source.read_bytes() != orig.read_bytes():
        v.fail(f"{orig.name} is not the source archive, {source.name}, byte for byte")
    tree = v.unpacked(packaging.name)
    ours = v.commit / "packaging" / "debian"
    for path in files_below(ours):
        shipped = tree / "debian" / path.removesuffix(".in")
        if not shipped.exists():
            v.fail(f"{packaging.name} lacks debian/{path}, of packaging/debian/")
        elif not path.endswith(".in") and shipped.read_bytes() != (ours / path).read_bytes():
            v.fail(f"{packaging.name}: debian/{path} is not packaging/debian/{path}")
    debian_copyright(v, packaging.name, tree / "debian" / "copyright")
    debian_changelog(v, dsc, packaging, tree / "debian" / "changelog")


def debian_changelog(v, dsc, packaging, changelog):
    """The source package's debian/changelog begins with the release's version, and is the
    changelog of this machine's .deb."""
    first = changelog.read_text(encoding="utf-8").split("\n")[0] if changelog.exists() else ""
    if not first.startswith(f"reports ({v.version}-1) "):
        v.fail(f"{packaging.name}: debian/changelog begins [{first}], not with {v.version}-1")
    deb = v.unpacked(v.deb)
    if deb and changelog.exists():
        built = deb / "usr/share/doc/reports/changelog.Debian.gz"
        if not built.exists() or gzip.decompress(built.read_bytes()) != changelog.read_bytes():
            v.fail(
                f"{v.deb} was not built from {dsc.name}: its changelog.Debian.gz"
                " is not the source package's debian/changelog"
            )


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
    every holder that the commit's files state."""
    if not copyright_file.exists():
        v.fail(f"{packaging} has no debian/copyright")
        return
    text = copyright_file.read_text(encoding="utf-8")
    named = set(re.findall(r"^License: (\S+)$", text, re.MULTILINE))
    holders = " ".join(re.findall(r"^Copyright: (.+(?:\n .+)*)", text, re.MULTILINE))
    licences, held = stated(v.commit)
    for licence in sorted(licences - named):
        v.fail(f"{packaging}: debian/copyright does not name the licence {licence}")
    for holder in sorted(held):
        if holder not in holders:
            v.fail(f"{packaging}: debian/copyright does not name the holder {holder}")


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
    root = debian.c_library(machine, C_LIBRARIES)
    target = v.scratch / f"installed-{name}"
    shutil.copytree(root, target, symlinks=True, ignore=shutil.ignore_patterns("debs", "admin"))
    # dpkg wants ldconfig and start-stop-daemon on PATH, where a user's PATH may not have
    # them, though it runs neither here.
    path = f"PATH={os.environ['PATH']}:/usr/sbin:/sbin"
    if package.suffix == ".deb":
        command = ["env", path, "dpkg", f"--root={target}", "--force-not-root"]
        command += ["--force-script-chrootless", "--log=/dev/null", "--install", package]
    elif os.geteuid() == 0:
        command = ["rpm", f"--root={target}", "--nodeps", "--ignorearch", "--install", package]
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
