# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's parts that run what dist/ carries: the shipped programs in the case table, the
source archive's own checks and build, and the release made again from it. They run only
where every part that only reads dist/ passed."""

import json
import os
import re
import shutil
import subprocess
import urllib.parse

import debian
from check_packages import installed
from common import (
    ROOT,
    Stop,
    emulator,
    first_line,
    listed,
    machines,
    run,
    say,
    statement,
    tail,
    unpack,
    windows,
)

# A Debian package's package URL, as the bill of materials and the record of the build give it.
PURL = re.compile(r"pkg:deb/debian/([^@]+)@([^?]+)\?arch=([^&]+)&distro=(.+)")


def platforms(v):
    """The platforms of the shipped programs, [(name, {its settings})], as tests/shipped takes
    them: each Linux archive's under qemu-user for its machine, the zip's under Wine, this
    machine's .deb's natively, as no emulator runs every case, and every machine's packages,
    this machine's too, under qemu-user on its oldest CPU (the machine table's cpu model)."""
    found = []
    for name, machine in machines().items():
        top = v.top("linux", name)
        folder = v.folder(f"{top}.tar.gz", top, "bin")
        if folder:
            found.append((name, {"DIR": folder, "EMULATOR": "\\;".join(emulator(machine))}))
    for name in windows():
        top = v.top("windows", name)
        folder = v.folder(f"{top}.zip", top)
        if folder:
            found.append((f"windows-{name}", {"DIR": folder, "WINDOWS": name}))
    folder = v.folder(v.deb, "usr", "bin")
    if folder:
        found.append(("deb", {"DIR": folder}))
    for machine, files in v.packages_of.items():
        for file in files:
            settings = emulated_package(v, machine, file)
            if settings:
                found.append((f"{file.split('.')[-1]}-{machine}", settings))
    return found


def emulated_package(v, machine, file):
    """The settings of the package dist/<file> of <machine> under qemu-user on the machine's
    cpu model, or None where it is missing: this machine's programs as they unpack, loading
    this machine's C library, which qemu-user of its own machine runs too; another machine's
    as installed, with their root as the root of what they load."""
    command = emulator(machines()[machine])
    if machine == v.this_machine:
        folder = v.folder(file, "usr", "bin")
        return {"DIR": folder, "EMULATOR": "\\;".join(command)} if folder else None
    root = installed(v, file)
    if not root:
        return None
    command = ["env", f"QEMU_LD_PREFIX={root}", *command]
    return {"DIR": root / "usr" / "bin", "EMULATOR": "\\;".join(command)}


# Every shipped program in every case of the case table, in parallel, and, on Linux, with
# RELRO in effect, through tests/shipped/, which registers them as the build's tests do: on
# the platforms <chosen>, as platforms() gives them, or on every one of dist/'s, or those of
# them that --platform names.
def cases(v, *, chosen=None):
    found = platforms(v) if chosen is None else chosen
    if v.options.platforms:
        names = [name for name, _ in found]
        unknown = [name for name in v.options.platforms if name not in names]
        if unknown:
            raise Stop(f"no platform {listed(unknown)}: dist/'s are {listed(names)}")
        found = [(name, settings) for name, settings in found if name in v.options.platforms]
    arguments = [
        f"-D{name}_{setting}={value}"
        for name, settings in found
        for setting, value in settings.items()
    ]
    tests = v.scratch / "shipped"
    done = run(
        "cmake",
        "-S",
        ROOT / "tests" / "shipped",
        "-B",
        tests,
        f"-DPLATFORMS={';'.join(name for name, _ in found)}",
        *arguments,
        check=False,
        stdout=subprocess.DEVNULL,
    )
    if done.returncode != 0:
        v.fail("the shipped programs' tests cannot be set up (tests/shipped)")
        return
    done = run(
        "ctest",
        "--test-dir",
        tests,
        "--parallel",
        str(len(os.sched_getaffinity(0))),
        "--output-on-failure",
        "--no-tests=error",
        check=False,
    )
    if done.returncode != 0:
        v.fail("a shipped program fails a case (above)")


# Every file of the unpacked source archive says its copyright and licence (reuse lint), and
# the README's two lines, as its own tools/setup.txt holds them, pass in it.
def source(v):
    archive = f"{v.top('source')}.tar.gz"
    unpacked = v.folder(archive, v.top("source"))
    if not unpacked:
        return
    # A copy of its own, as the build writes into it.
    tree = v.scratch / "source"
    shutil.copytree(unpacked, tree, symlinks=True)
    done = run(
        "reuse", "lint", cwd=tree, check=False, stdout=subprocess.PIPE, stderr=subprocess.STDOUT
    )
    if done.returncode != 0:
        v.fail(f"{archive}: reuse lint fails in the unpacked source:\n{done.stdout}")
    if not (tree / "tools" / "setup.cmake").exists():
        v.fail(f"{archive}: no tools/setup.cmake, whose lines build and test it")
        return
    for name in ("run", "test"):
        setup = ["cmake", "-D", f"LINE={name}", "-P", tree / "tools" / "setup.cmake"]
        line = run(*setup, cwd=tree, output=True).strip()
        done = run(
            "sh",
            "-c",
            line,
            cwd=tree,
            check=False,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
        )
        if done.returncode != 0:
            v.fail(
                f"{archive}: the README's line fails in the unpacked source (status"
                f" {done.returncode}): {line}\n{tail(done.stdout, 3000)}"
            )
            return


# The release again, from dist/'s source archive, by its own tools (but no signature, which is
# the key holder's: each file that dist/ signs takes its signature from there where what it
# signs is the same): the same files, with the same bytes.
def rebuild(v):
    for package, recorded, here, named in other_packages(v):
        say(
            f"this machine's {package} is {here or 'not installed'}, not {recorded}, as {named}"
            " names it: the bytes may differ for that alone"
        )
    top = v.top("source")
    tree = v.scratch / "rebuild"
    archive = v.file(f"{top}.tar.gz")
    if not archive:
        return
    unpack(archive, tree)
    options = ["--snapshot"] if "+snapshot." in v.version else []
    run(
        "python3",
        "tools/release",
        "make",
        *options,
        "--no-boot",
        f"--signatures-from={v.dist}",
        "--no-verify",  # the comparison with dist/, which is verified, proves more
        cwd=tree / top,
        # The time stamp that the archive carries, as a user's rebuild takes it.
        env={name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"},
    )
    compare(v, tree / top / "dist")


def compare(v, rebuilt):
    """Fails where the folder <rebuilt> does not hold dist/'s files, each with the same bytes,
    naming each file that differs."""
    top = v.top("source")
    ours = v.present
    v.differ("the rebuilt dist/, beside dist/", sorted(os.listdir(rebuilt)), ours)
    for name in ours:
        if (rebuilt / name).exists():
            unlike(v, v.dist / name, rebuilt / name)
    if not v.failures:
        say(
            f"rebuilt from {top}.tar.gz: every file the same, byte for byte, each signature"
            " taken from dist/ where what it signs is the same"
        )


def unlike(v, shipped, rebuilt):
    """Fails where <rebuilt> is not <shipped>, naming the files inside that differ."""
    from verify import differences  # the driver's, which make uses too

    if shipped.read_bytes() == rebuilt.read_bytes():
        return
    inside = differences(shipped, rebuilt, v.scratch / "unlike")
    v.fail(
        f"{shipped.name} is not as rebuilt from the source archive"
        + (f": {listed(inside)} differ" if inside else "")
    )
    if shutil.which("diffoscope"):
        subprocess.run(["diffoscope", shipped, rebuilt], check=False)


def recorded(v):
    """The Debian packages that the bill of materials and the record of the build name, each
    once, the bill's first: {(name, arch, distro, version): the document that names it}."""
    found = {}
    for file, named, packages in (
        (f"reports-{v.version}.spdx.json", "the bill of materials", bill_packages),
        (statement(v.version), "the record of the build", record_packages),
    ):
        path = v.file(file)
        if path:
            for package in packages(json.loads(path.read_text(encoding="utf-8"))):
                found.setdefault(package, named)
    return found


def bill_packages(document):
    """The packages of the bill of materials: (name, arch, distro, version) of each element."""
    for element in document.get("packages", []):
        for reference in element.get("externalRefs", []):
            locator = PURL.fullmatch(reference.get("referenceLocator", ""))
            if locator:
                yield locator[1], locator[3], locator[4], element["versionInfo"]


def record_packages(document):
    """The Debian packages that the statement resolves: (name, arch, distro, version)."""
    dependencies = document.get("predicate", {}).get("buildDefinition", {})
    for item in dependencies.get("resolvedDependencies", []):
        locator = PURL.fullmatch(item.get("uri", ""))
        if locator:
            version = urllib.parse.unquote(locator[2])
            yield locator[1], locator[3], locator[4], version


def other_packages(v):
    """The packages that the bill of materials or the record of the build names whose version
    is not this machine's: (package:arch, its version there, its version here or "", the
    document that names it)."""
    here = first_line("dpkg", "--print-architecture")
    distro = debian.distro("installed")
    found = []
    for (name, arch, suite, version), named in recorded(v).items():
        if suite != distro:
            continue  # another suite's, which the release fetches as it did
        if name in debian.C_LIBRARY and arch not in ("all", here):
            # Another machine's C library, which the release keeps in its cache.
            kept = fetched_version(name, arch)
            if kept and kept != version:
                found.append((f"{name}:{arch} (fetched)", version, kept, named))
            continue
        # Each architecture's version apart: without one, dpkg-query gives them all.
        here_version = run(
            "dpkg-query",
            "--show",
            "--showformat=${Version}",
            f"{name}:{arch}",
            output=True,
            check=False,
            stderr=subprocess.DEVNULL,
        ).strip()
        if here_version != version:
            found.append((f"{name}:{arch}", version, here_version, named))
    return found


def fetched_version(name, arch):
    """The version of the package <name> for <arch> that the release's cache of the C libraries
    holds, or "" where it holds none, and the release will fetch it."""
    for deb in sorted(debian.C_LIBRARIES.glob(f"*-{arch}/debs/{name}_*.deb")):
        return debian.fields(deb, "Version")[0]
    return ""
