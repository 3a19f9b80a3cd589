# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""Verifies a finished dist/ as users get it, and its signature; it rebuilds it with --rebuild
only. It names every fault that its parts find, and fails unless there is none:
  listing   dist/ holds exactly the release's files, each with its sum in SHA256SUMS, and a
            row of the README's Download table
  archives  each archive holds exactly its files, with their modes, owner and times, and a
            Linux archive weighs no more than its bound
  linux     each Linux archive's programs are for its machine, static and hardened, aligned to
            its kernels' pages, and within their bound
  packages  each machine's .deb and .rpm hold exactly their files, and their fields say what
            they are: the name, the version, the machine and a dependency on the C library
            that its programs need; another machine's install in a root of its C library, where
            man finds their pages
  debian    the source package's .dsc names its version and exactly its two tarballs, with
            their sums and sizes; its upstream tarball is the source archive, byte for byte;
            its packaging is the source archive's packaging/debian/, its debian/copyright
            names every licence and holder that the commit states, and the .deb was built
            from it
  contents  every shipped copy of a file of the commit is that file, or is made from it by a
            named step, and the source archive is the commit
  sbom      each file carries the notices that it must, each the copyright file of the version
            that supplied it, and the bill of materials says so, is whole, and gives every file
            inside each binary file with its sums
  cases     every shipped program passes the whole case table, and runs with RELRO in effect on
            Linux
  source    reuse lint and the README's two lines pass in the unpacked source archive
  signature SHA256SUMS.asc is a good signature of SHA256SUMS by a key of the keyring that
            --keyring names, or else of the repository's KEYS; with neither, it says that it
            checked no signature
  rebuild   with --rebuild, and where every other part passed: the release made again from
            dist/'s own source archive, by its own tools, holds the same files with the same
            bytes, the signature aside; it names each file that differs, and each file inside
            it, and says which packages of this machine are not those that the bill of
            materials names, for which alone the bytes may differ
"""

import gzip
import json
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import zipfile
from pathlib import Path

import components
import debian
import sbom
import signature
from common import (
    ROOT,
    Stop,
    cache,
    commit_files,
    digest,
    emulator,
    epoch,
    facts,
    files_below,
    first_line,
    machines,
    members,
    overview_pages,
    packages,
    program_name,
    release_files,
    run,
    say,
    sha256,
    shipped_readme,
    source_package,
    table,
    tail,
    unpack,
    version,
    windows,
)

CARRIED_TABLE = ROOT / "tools" / "release" / "carried.txt"
# The C libraries of the other machines' packages, which make.py fetches (debian.c_library).
C_LIBRARIES = cache("c-libraries")


def carried():
    """What each kind of file must carry (tools/release/carried.txt): for each kind, and each
    architecture whose archive takes more, each package's pattern and its licences."""
    kinds = {}
    for row in table(CARRIED_TABLE):
        kinds.setdefault(row["file"], {})[row["package"]] = row["licences"].split(", ")
    return kinds


MARKS = [
    "Type: +DYN",
    r"\(FLAGS_1\)[^\n]* PIE",
    r"\n +GNU_RELRO ",
    r"\(FLAGS\)[^\n]*BIND_NOW",
    r"\n +GNU_STACK [^\n]* RW +0x",
]


def differences(one, other, scratch):
    """The files inside the archive or package <one> that <other> lacks, has beside, or holds
    with other bytes, sorted ([] for a file of another kind)."""
    if not re.search(r"\.(tar\.gz|tar\.xz|zip|deb|rpm)$", one.name):
        return []
    trees = [scratch / "one", scratch / "other"]
    for tree, file in zip(trees, (one, other)):
        unpack(file, tree)
    names = [files_below(tree) for tree in trees]
    return [
        path
        for path in sorted(set(names[0]) | set(names[1]))
        if path not in names[0]
        or path not in names[1]
        or (trees[0] / path).read_bytes() != (trees[1] / path).read_bytes()
    ]


# The locale in which a reader of each language of the man pages reads them.
LOCALES = {"cs": "cs_CZ.UTF-8"}


def test_script(name, **definitions):
    """Runs the script <name> of tests/ with <definitions>; returns how it ended, its output
    and its errors as text."""
    return run(
        "cmake",
        *(f"-D{variable}={value}" for variable, value in definitions.items()),
        "-P",
        ROOT / "tests" / name,
        check=False,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
    )


def version_key(text):
    return tuple(int(part) for part in text.split("."))


def glibc_needed(folder):
    """The newest GLIBC_ version that a program in <folder> needs of the C library."""
    versions = ["0"]
    for program in sorted(Path(folder).iterdir()):
        needs = run("readelf", "--version-info", "--wide", program, output=True)
        versions += re.findall(r"Name: GLIBC_([0-9.]+)", needs)
    return max(versions, key=version_key)


def listed(items):
    return ", ".join(items)


class Verification:
    def __init__(self, dist, keyring=None, rebuild=False):
        self.dist = Path(dist).resolve()
        self.keyring = keyring or (ROOT / "KEYS" if (ROOT / "KEYS").exists() else None)
        self.rebuilds = rebuild
        if not self.dist.is_dir():
            raise Stop(f"{self.dist} is no folder: verify the folder of the release's files")
        self.epoch = epoch()
        os.environ["SOURCE_DATE_EPOCH"] = str(self.epoch)
        self.version, _ = version(ROOT, self.epoch)
        # The packages of each machine; self.deb and self.rpm are this machine's.
        self.packages_of = packages(self.version)
        self.this_machine = first_line("uname", "-m")
        self.deb, self.rpm = self.packages_of[self.this_machine]
        self.failures = []
        self.scratch = Path(tempfile.mkdtemp(prefix="reports-verify-"))
        self.commit = self.scratch / "commit"
        commit_files(ROOT, self.commit)
        self.present = sorted(entry.name for entry in self.dist.iterdir())

    def fail(self, text):
        print(f"-- FAILED: {text}", flush=True)
        self.failures.append(text)

    def differ(self, what, found, wanted, hint=""):
        """Fails naming what one list has that the other lacks."""
        lacking = [item for item in wanted if item not in found]
        extra = [item for item in found if item not in wanted]
        if lacking or extra:
            self.fail(f"{what}: lacks [{listed(lacking)}], and has beside [{listed(extra)}]{hint}")

    def file(self, name):
        path = self.dist / name
        return path if path.exists() else None

    def top(self, kind, machine=""):
        return {
            "linux": f"reports-{self.version}-linux-{machine}",
            "windows": f"reports-{self.version}-windows-{machine}",
            "source": f"reports-{self.version}",
        }[kind]

    # dist/ holds exactly the files that the release makes, and the README's Download table a
    # row for each; SHA256SUMS lists every other file with its right sum; the source archive
    # carries the time stamp and the version.
    def listing(self):
        expected = release_files(self.version)
        self.differ(
            "dist/, as the release makes it",
            self.present,
            [name for name in expected if name != signature.NAME or self.file(name)],
            f" ({signature.NAME} is where the release is signed)",
        )
        readme = (ROOT / "README.md").read_text(encoding="utf-8")
        download = readme[readme.find("\n## Download\n") :]
        rows = sorted(
            row.replace("V", self.version) for row in re.findall(r"\n\| `([^`]+)` \|", download)
        )
        self.differ(
            "README.md's Download table, beside the files that the release makes", rows, expected
        )
        sums = self.file("SHA256SUMS")
        if sums:
            names = []
            for line in sums.read_text().splitlines():
                entry = re.fullmatch(r"([0-9a-f]+)  (.+)", line)
                if not entry:
                    self.fail(f"SHA256SUMS: not a sum: {line}")
                    continue
                names.append(entry[2])
                if self.file(entry[2]) and sha256(self.dist / entry[2]) != entry[1]:
                    self.fail(f"SHA256SUMS: the sum of {entry[2]} is wrong")
            others = [name for name in self.present if name not in ("SHA256SUMS", signature.NAME)]
            self.differ("SHA256SUMS, beside every other file of dist/", names, others)
        source = self.file(f"{self.top('source')}.tar.gz")
        if source:
            with tarfile.open(source) as archive:
                for name, value in (
                    (".source-date-epoch", self.epoch),
                    (".release-version", self.version),
                ):
                    try:
                        member = archive.extractfile(f"{self.top('source')}/{name}")
                        carried = member.read().decode().strip()
                    except (KeyError, AttributeError):
                        carried = ""
                    if carried != str(value):
                        self.fail(f"{source.name} carries in {name} [{carried}], not {value}")

    # Each archive has one top folder, named as the file, and holds exactly the files that it
    # must, beside the notices of licenses/ (None: any), with modes 644, or 755 for a folder or a
    # file of <executables>, owner 0 and every time SOURCE_DATE_EPOCH in a .tar.gz; a zip holds
    # files only, whose times are local, to two seconds, and which have no owner.
    def check_archive(self, archive, top, wanted, executables):
        files = []
        if archive.name.endswith(".zip"):
            with zipfile.ZipFile(archive) as zipped:
                entries = [(name.rstrip("/"), None) for name in zipped.namelist()]
        else:
            with tarfile.open(archive) as tarred:
                entries = [(entry.name, entry) for entry in tarred.getmembers()]
        for path, entry in entries:
            if not (path == top or path.startswith(f"{top}/")):
                self.fail(f"{archive.name}: {path} is not in the top folder {top}/")
                continue
            relative = path[len(top) + 1 :]
            if entry is None:
                files.append(relative)
                continue
            if not (entry.isfile() or entry.isdir()):
                self.fail(f"{archive.name}: an entry that is not a plain file or folder: {path}")
                continue
            if entry.isfile():
                files.append(relative)
            mode = 0o755 if entry.isdir() or relative in executables else 0o644
            if (entry.mode, entry.uid, entry.gid, entry.mtime) != (mode, 0, 0, self.epoch):
                self.fail(
                    f"{archive.name}: {path}: mode {entry.mode:o}, owner"
                    f" {entry.uid}/{entry.gid}, time {entry.mtime}, not {mode:o} 0/0"
                    f" {self.epoch}"
                )
        if wanted is not None:
            files = [file for file in files if not re.fullmatch("licenses/[^/]+", file)]
            self.differ(f"{archive.name}, beside what it must hold", sorted(files), wanted)

    def archives(self):
        kib = facts()["archive_kib"]
        count = len(facts()["programs"])
        programs = {f"bin/{program}" for program in facts()["programs"]}
        for name, machine in machines().items():
            archive = self.file(f"{self.top('linux', name)}.tar.gz")
            if not archive:
                continue
            self.check_archive(archive, self.top("linux", name), members("linux"), programs)
            bound = (count * int(machine["kib"]) + kib) * 1024
            size = archive.stat().st_size
            if size > bound:
                self.fail(
                    f"{archive.name} weighs {size} bytes, more than {count} programs of"
                    f" {machine['kib']} KiB (cmake/machines.txt) and {kib} KiB for the rest"
                )
            unpack(archive, self.scratch / name)
        for name in windows():
            archive = self.file(f"{self.top('windows', name)}.zip")
            if archive:
                self.check_archive(archive, self.top("windows", name), members("windows"), set())
                unpack(archive, self.scratch / f"windows-{name}")
        # The source archive: its files are the commit's, whose executables keep their mode.
        archive = self.file(f"{self.top('source')}.tar.gz")
        if archive:
            executables = {
                path for path in files_below(self.commit) if os.access(self.commit / path, os.X_OK)
            }
            self.check_archive(archive, self.top("source"), None, executables)
            unpack(archive, self.scratch / "source")

    # Each Linux archive's program is for its machine, of the kind, byte order and CPU of what
    # that machine's cross compiler makes; static, without an interpreter, and hardened; its
    # segments aligned to its kernels' largest pages; and no heavier, stripped and compressed,
    # than its machine's bound.
    def linux(self):
        for name, machine in machines().items():
            top = self.top("linux", name)
            folder = self.scratch / name / top / "bin"
            if not folder.is_dir():
                continue
            triple = machine["triple"]
            probe = self.scratch / f"{name}.o"
            run(f"{triple}-gcc", "-x", "c", "-c", "/dev/null", "-o", probe)
            pattern = r"\n +(?:Class|Data|Machine): +[^\n]+"
            kind = re.findall(
                pattern, run(f"{triple}-readelf", "--file-header", probe, output=True)
            )
            for program in facts()["programs"]:
                file = folder / program
                if not file.exists():
                    continue
                elf = run(
                    f"{triple}-readelf",
                    "--wide",
                    "--file-header",
                    "--program-headers",
                    "--dynamic",
                    file,
                    output=True,
                )
                found = re.findall(pattern, elf)
                if found != kind:
                    self.fail(
                        f"{top}: bin/{program} is a program of"
                        f" [{' '.join(' '.join(found).split())}], not of {name}'s"
                        f" [{' '.join(' '.join(kind).split())}]"
                    )
                for mark in MARKS:
                    if not re.search(mark, elf):
                        self.fail(f"{top}: bin/{program} lacks the mark {mark}")
                pages = test_script(
                    "check-pages.cmake",
                    READELF=f"{triple}-readelf",
                    KIB=machine["page"],
                    PROGRAM_FILE=file,
                )
                if pages.returncode != 0:
                    self.fail(
                        f"{top}: bin/{program}'s segments are not aligned to its kernels'"
                        f" pages: {pages.stdout}"
                    )
                if re.search(r"program interpreter|\(NEEDED\)", elf):
                    self.fail(f"{top}: bin/{program} is not static: it needs a loader or a library")
                size = len(self.gzipped(file))
                if size > int(machine["kib"]) * 1024:
                    self.fail(
                        f"{top}: bin/{program} weighs {size} bytes compressed, more than"
                        f" its {machine['kib']} KiB (cmake/machines.txt)"
                    )

    @staticmethod
    def gzipped(file):
        """<file> as gzip -9n compresses it, as the build's size test weighs it."""
        return subprocess.run(
            ["gzip", "-9n", "--stdout", file], check=True, stdout=subprocess.PIPE
        ).stdout

    def unpacked(self, kind, machine):
        """Where the .deb or the .rpm (<kind>) of <machine> is unpacked: deb/ and rpm/ for this
        machine's, deb-<machine>/ and rpm-<machine>/ for another's."""
        return self.scratch / (kind if machine == self.this_machine else f"{kind}-{machine}")

    # Each machine's .deb and .rpm hold exactly their files, and their fields name the package,
    # its version, its machine and the dependency on the C library, at least of the version
    # that its programs need.
    def packages(self):
        for machine, (deb_name, rpm_name) in self.packages_of.items():
            row = machines()[machine]
            deb = self.file(deb_name)
            if deb:
                self.deb_package(deb, row, self.unpacked("deb", machine))
            rpm = self.file(rpm_name)
            if rpm:
                self.rpm_package(rpm, row, self.unpacked("rpm", machine))
            if machine != self.this_machine:
                for package in (deb, rpm):
                    if package:
                        self.install(package, row)

    def install(self, package, machine):
        """Installs <package> of another <machine> in a root of its own, installed-<package>/,
        which holds the C library of its Debian and dpkg's record of it (debian.c_library): a
        .deb with dpkg, which must find what it depends on there, as an unprivileged user may,
        without a chroot, so no maintainer script runs (the packages have none); an .rpm with
        rpm --nodeps, as the root is Debian's, not RPM-based, where this user may chroot, which
        rpm --root does, else unpacked there, saying so. Then man, looking there, must find
        each program's page in each language."""
        root = debian.c_library(machine, C_LIBRARIES)
        target = self.scratch / f"installed-{package.name}"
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
            say(f"{package.name}: unpacked, not installed, in its root: rpm --root needs root")
            command = ["sh", "-c", 'rpm2cpio "$1" | cpio --quiet -idm -D "$2"', "sh"]
            command += [package, target]
        done = run(*command, check=False, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            self.fail(f"{package.name} does not install in a root of {root.name}:\n{done.stdout}")
            return
        man = target / "usr" / "share" / "man"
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
                    SOURCE=f"{self.commit}/man/{language}{program}.1",
                )
                if done.returncode != 0:
                    self.fail(f"{package.name}, installed: {done.stdout.strip()}")

    def deb_package(self, deb, machine, folder):
        listing = run("dpkg-deb", "--contents", deb, output=True)
        files = sorted(re.findall(r"^-.* \./usr/(.+)$", listing, re.MULTILINE))
        self.differ(f"{deb.name}, beside what it must hold", files, members("deb"))
        for field, pattern in (
            ("Package", "^reports$"),
            ("Version", f"^{re.escape(self.version)}-1$"),
            ("Architecture", f"^{machine['arch']}$"),
            ("Depends", "(^|, )libc6( |,|$)"),
        ):
            value = debian.fields(deb, field)[0]
            if not re.search(pattern, value):
                self.fail(f"{deb.name}: its field {field} is [{value}], not as {pattern} says")
        unpack(deb, folder)
        # The C library that it depends on is one that has every version its programs need.
        needed = glibc_needed(folder / "usr" / "bin")
        depends = debian.fields(deb, "Depends")[0]
        least = re.search(r"(?:^|, )libc6 \(>= ([0-9.]+)[^)]*\)", depends)
        if not least or version_key(least[1]) < version_key(needed):
            self.fail(
                f"{deb.name} depends on [{depends}], but its programs need glibc {needed}"
                " (readelf --version-info)"
            )

    def rpm_package(self, rpm, machine, folder):
        unpack(rpm, folder)
        listing = run(
            "rpm",
            "--query",
            "--package",
            "--queryformat",
            "[%{FILEMODES:perms} %{FILENAMES}\n]",
            rpm,
            output=True,
        )
        files = sorted(re.findall(r"^-.* /usr/(.+)$", listing, re.MULTILINE))
        self.differ(f"{rpm.name}, beside what it must hold", files, members("rpm"))
        header = run(
            "rpm",
            "--query",
            "--package",
            "--queryformat",
            "%{NAME} %{VERSION} %{RELEASE} %{ARCH}",
            rpm,
            output=True,
        )
        wanted = f"reports {self.version} 1 {machine['rpm']}"
        if header != wanted:
            self.fail(f"{rpm.name}: its header says [{header}], not [{wanted}]")
        requires = run("rpm", "--query", "--package", "--requires", rpm, output=True)
        needed = glibc_needed(folder / "usr" / "bin")
        if not re.search(rf"^libc\.so\.6\(GLIBC_{re.escape(needed)}\)", requires, re.M):
            self.fail(
                f"{rpm.name} requires no C library with GLIBC_{needed}, which its programs"
                f" need (readelf --version-info): {requires}"
            )

    # Every shipped copy of a file of the commit is that file, byte for byte, or is made from it
    # by a named step: LICENSE; the README, as the archives ship it, which then links to no file
    # that they do not ship; each program's man page, in each language; and the overview pages,
    # as the build makes them. The source archive holds exactly the commit's files, each as the
    # commit has it, and .source-date-epoch and .release-version.
    def contents(self):
        expected = self.scratch / "expected"
        man = expected / "share" / "man"
        overview = overview_pages(self.commit, self.scratch / "overview")
        for language in ["", *facts()["languages"]]:
            section = man / language
            (section / "man1").mkdir(parents=True)
            (section / "man7").mkdir()
            for program in facts()["programs"]:
                shutil.copy(self.commit / "man" / language / f"{program}.1", section / "man1")
            shutil.copy(overview / (language or ".") / "reports.7", section / "man7")
        readme = shipped_readme((self.commit / "README.md").read_text(encoding="utf-8"))
        (expected / "README.md").write_text(readme, encoding="utf-8")
        shutil.copy(self.commit / "LICENSE", expected)
        pages = [f"share/man/{page}" for page in files_below(man)]

        shipments = {
            f"{self.top('linux', name)}.tar.gz": self.scratch / name / self.top("linux", name)
            for name in machines()
        }
        for name in windows():
            top = self.top("windows", name)
            shipments[f"{top}.zip"] = self.scratch / f"windows-{name}" / top
        for machine, (deb, _) in self.packages_of.items():
            shipments[deb] = self.unpacked("deb", machine) / "usr"
        for file, folder in shipments.items():
            if not folder.is_dir():
                continue
            if not file.endswith(".deb"):
                self.same(f"{file}: LICENSE", folder / "LICENSE", expected / "LICENSE")
                self.same(f"{file}: README.md", folder / "README.md", expected / "README.md")
                if (folder / "README.md").exists():
                    links = re.findall(r"\]\([^)]+\)", (folder / "README.md").read_text())
                    if links:
                        self.fail(
                            f"{file}: its README links to what it does not ship:"
                            f" {listed(links)}"
                        )
            if (folder / "share" / "man").is_dir():
                for page in pages:
                    self.same(f"{file}: {page}", folder / page, expected / page)

        source = self.scratch / "source" / self.top("source")
        if source.is_dir():
            files = files_below(self.commit)
            self.differ(
                f"{self.top('source')}.tar.gz, beside the commit's files",
                files_below(source),
                sorted([*files, ".source-date-epoch", ".release-version", "reports.spec"]),
            )
            self.spec(source / "reports.spec")
            for file in files:
                self.same(f"{self.top('source')}.tar.gz: {file}", source / file, self.commit / file)

    def spec(self, spec):
        """Fails unless the source archive's RPM spec is packaging/reports.spec.in as the build
        makes it: of the release's version, built and installed with cmake, tested in %check."""
        if not spec.exists():
            return  # the listing of the source names it
        text = spec.read_text(encoding="utf-8")
        template = (self.commit / "packaging" / "reports.spec.in").read_text(encoding="utf-8")
        archive = f"{self.top('source')}.tar.gz"
        version = re.search(r"^Version: +(.*)$", text, re.MULTILINE)
        if not version or version[1] != self.version:
            self.fail(f"{archive}: reports.spec's Version is not {self.version}")
        for section in re.findall(r"^%[a-z]+$", template, re.MULTILINE):
            body = re.search(rf"^{section}\n((?:(?!%[a-z]+\n).*\n)*)", template, re.MULTILINE)
            if body and "@" in body[1]:
                continue  # made of the version's data: the description, the changelog
            if section not in text.split("\n") or (body and body[1] not in text):
                self.fail(f"{archive}: reports.spec's {section} is not packaging/reports.spec.in's")

    def same(self, what, shipped, expected):
        """Fails unless both hold the same bytes; <shipped> may be compressed, as <shipped>.gz."""
        packed = shipped.with_name(f"{shipped.name}.gz")
        if packed.exists():
            data = gzip.decompress(packed.read_bytes())
        elif shipped.exists():
            data = shipped.read_bytes()
        else:
            return  # the listing of its archive names what is missing
        if data != expected.read_bytes():
            self.fail(f"{what} is not as the commit makes it")

    def sbom(self):
        Bill(self).check()

    # Every shipped program in every case of the case table, in parallel, and, on Linux, with
    # RELRO in effect, through tests/shipped/, which registers them as the build's tests do:
    # each Linux archive's programs under qemu-user for its machine, the zip's under Wine, the
    # .deb's natively.
    def cases(self):
        platforms, arguments = [], []
        for name, machine in machines().items():
            folder = self.scratch / name / self.top("linux", name) / "bin"
            if folder.is_dir():
                platforms.append(name)
                command = "\\;".join(emulator(machine))  # one argument, a list
                arguments += [f"-D{name}_DIR={folder}", f"-D{name}_EMULATOR={command}"]
        for name in windows():
            folder = self.scratch / f"windows-{name}" / self.top("windows", name)
            if folder.is_dir():
                platforms.append(f"windows-{name}")
                arguments += [f"-Dwindows-{name}_DIR={folder}", f"-Dwindows-{name}_WINDOWS={name}"]
        if (self.scratch / "deb" / "usr" / "bin").is_dir():
            platforms.append("deb")
            arguments.append(f"-Ddeb_DIR={self.scratch / 'deb' / 'usr' / 'bin'}")
        # The packages of the other machines as installed, under qemu-user, with their root as
        # the root of what they load.
        for machine, files in self.packages_of.items():
            for file in files:
                root = self.scratch / f"installed-{file}"
                if (root / "usr" / "bin").is_dir():
                    name = f"{file.split('.')[-1]}-{machine}"
                    command = "\\;".join(
                        ["env", f"QEMU_LD_PREFIX={root}", *emulator(machines()[machine])]
                    )
                    platforms.append(name)
                    arguments += [
                        f"-D{name}_DIR={root / 'usr' / 'bin'}",
                        f"-D{name}_EMULATOR={command}",
                    ]
        tests = self.scratch / "shipped"
        done = run(
            "cmake",
            "-S",
            ROOT / "tests" / "shipped",
            "-B",
            tests,
            f"-DPLATFORMS={';'.join(platforms)}",
            *arguments,
            check=False,
            stdout=subprocess.DEVNULL,
        )
        if done.returncode != 0:
            self.fail("the shipped programs' tests cannot be set up (tests/shipped)")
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
            self.fail("a shipped program fails a case (above)")

    # Every file of the unpacked source archive says its copyright and licence (reuse lint), and
    # the README's two lines, as its own tools/setup.txt holds them, pass in it.
    def source(self):
        source = self.scratch / "source" / self.top("source")
        if not source.is_dir():
            return
        archive = f"{self.top('source')}.tar.gz"
        done = run(
            "reuse",
            "lint",
            cwd=source,
            check=False,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
        )
        if done.returncode != 0:
            self.fail(f"{archive}: reuse lint fails in the unpacked source:\n{done.stdout}")
        if not (source / "tools" / "setup.cmake").exists():
            self.fail(f"{archive}: no tools/setup.cmake, whose lines build and test it")
            return
        for name in ("run", "test"):
            line = run(
                "cmake",
                "-D",
                f"LINE={name}",
                "-P",
                source / "tools" / "setup.cmake",
                cwd=source,
                output=True,
            ).strip()
            done = run(
                "sh",
                "-c",
                line,
                cwd=source,
                check=False,
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT,
            )
            if done.returncode != 0:
                self.fail(
                    f"{archive}: the README's line fails in the unpacked source (status"
                    f" {done.returncode}): {line}\n{tail(done.stdout, 3000)}"
                )
                return

    # The Debian source package: what its .dsc says, its upstream tarball, its packaging, and
    # the .deb's changelog, which its debian/changelog is.
    def debian_source(self):
        dsc, packaging, orig = (self.file(name) for name in source_package(self.version))
        if not (dsc and packaging and orig):
            return  # the listing names what is missing
        version, format_, sums = debian.fields_of(dsc, "Version", "Format", "Checksums-Sha256")
        if version != f"{self.version}-1" or format_ != "3.0 (quilt)":
            self.fail(
                f"{dsc.name}: its version is [{version}] and format [{format_}], not"
                f" {self.version}-1 and 3.0 (quilt)"
            )
        text = dsc.read_text(encoding="utf-8")
        listed_sums = re.search(r"^Checksums-Sha256:\n((?: .+\n)+)", text, re.MULTILINE)
        found = sorted(listed_sums[1].split("\n")[:-1]) if listed_sums else []
        wanted = sorted(
            f" {sha256(path)} {path.stat().st_size} {path.name}" for path in (packaging, orig)
        )
        self.differ(f"{dsc.name}'s Checksums-Sha256", found, wanted)
        source = self.file(f"{self.top('source')}.tar.gz")
        if source and source.read_bytes() != orig.read_bytes():
            self.fail(f"{orig.name} is not the source archive, {source.name}, byte for byte")
        tree = self.scratch / "debian-packaging"
        tree.mkdir()
        run("tar", "-xJf", packaging, "-C", tree)
        ours = self.commit / "packaging" / "debian"
        for path in files_below(ours):
            shipped = tree / "debian" / path.removesuffix(".in")
            if not shipped.exists():
                self.fail(f"{packaging.name} lacks debian/{path}, of packaging/debian/")
            elif not path.endswith(".in") and shipped.read_bytes() != (ours / path).read_bytes():
                self.fail(f"{packaging.name}: debian/{path} is not packaging/debian/{path}")
        self.debian_copyright(packaging.name, tree / "debian" / "copyright")
        changelog = tree / "debian" / "changelog"
        first = changelog.read_text(encoding="utf-8").split("\n")[0] if changelog.exists() else ""
        if not first.startswith(f"reports ({self.version}-1) "):
            self.fail(
                f"{packaging.name}: debian/changelog begins [{first}], not with {self.version}-1"
            )
        deb = self.file(self.deb)
        if deb and changelog.exists():
            unpack(deb, self.scratch / "deb-changelog")
            built = self.scratch / "deb-changelog" / "usr/share/doc/reports/changelog.Debian.gz"
            if not built.exists() or gzip.decompress(built.read_bytes()) != changelog.read_bytes():
                self.fail(
                    f"{self.deb} was not built from {dsc.name}: its changelog.Debian.gz"
                    " is not the source package's debian/changelog"
                )

    def debian_copyright(self, packaging, copyright_file):
        """Fails unless the source package's debian/copyright, in DEP-5, names every licence and
        every holder that the commit's files state, in their SPDX headers and in .reuse/dep5."""
        if not copyright_file.exists():
            self.fail(f"{packaging} has no debian/copyright")
            return
        text = copyright_file.read_text(encoding="utf-8")
        named = set(re.findall(r"^License: (\S+)$", text, re.MULTILINE))
        holders = " ".join(re.findall(r"^Copyright: (.+(?:\n .+)*)", text, re.MULTILINE))
        stated, held = set(), set()
        for path in files_below(self.commit):
            source = (self.commit / path).read_bytes().decode("utf-8", errors="replace")
            header = r"^[^A-Za-z0-9\n]*SPDX-{}: (.+?)(?: -->| \*/)?$"
            stated.update(re.findall(header.format("License-Identifier"), source, re.MULTILINE))
            for line in re.findall(header.format("FileCopyrightText"), source, re.MULTILINE):
                held.add(re.sub(r"^(?:©|\(c\)|Copyright)? *[0-9, -]+ +", "", line))
        dep5 = (self.commit / ".reuse" / "dep5").read_text(encoding="utf-8")
        stated.update(re.findall(r"^License: (\S+)$", dep5, re.MULTILINE))
        for line in re.findall(r"^Copyright: (.+)$", dep5, re.MULTILINE):
            held.add(re.sub(r"^[0-9, -]+ +", "", line))
        for licence in sorted(stated - named):
            self.fail(f"{packaging}: debian/copyright does not name the licence {licence}")
        for holder in sorted(held):
            if holder not in holders:
                self.fail(f"{packaging}: debian/copyright does not name the holder {holder}")

    # SHA256SUMS.asc, by a key of the keyring: what proves that the sums are the key holder's.
    def signature(self):
        if not self.keyring:
            say(
                f"checked no signature: no --keyring names the release's public key, and the"
                f" repository has no KEYS ({signature.NAME} is"
                f" {'there' if self.file(signature.NAME) else 'not there either'})"
            )
            return
        fault, key = signature.check(self.dist, self.keyring, self.scratch)
        if fault:
            self.fail(fault)
        else:
            say(f"{signature.NAME}: a good signature of SHA256SUMS by the key {key}")

    # The release again, from dist/'s source archive, by its own tools (but no signature,
    # which is the key holder's): the same files, with the same bytes. It runs the archive's
    # code, so only a dist/ that passed every other part is rebuilt.
    def rebuild(self):
        if not self.rebuilds:
            return
        if self.failures:
            self.fail("not rebuilt: the release is rebuilt only where every other part passed")
            return
        for package, recorded, installed in self.other_packages():
            say(
                f"this machine's {package} is {installed or 'not installed'}, not {recorded}, as"
                " the bill of materials names it: the bytes may differ for that alone"
            )
        top = self.top("source")
        tree = self.scratch / "rebuild"
        unpack(self.dist / f"{top}.tar.gz", tree)
        options = ["--snapshot"] if "+snapshot." in self.version else []
        run(
            "python3",
            "tools/release",
            "make",
            *options,
            "--no-boot",
            "--unsigned",
            "--no-verify",  # the comparison with dist/, which is verified, proves more
            cwd=tree / top,
            # The time stamp that the archive carries, as a user's rebuild takes it.
            env={name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"},
        )
        rebuilt = tree / top / "dist"
        ours = [name for name in self.present if name != signature.NAME]
        self.differ("the rebuilt dist/, beside dist/", sorted(os.listdir(rebuilt)), ours)
        for name in ours:
            if (rebuilt / name).exists():
                self.unlike(self.dist / name, rebuilt / name)
        if not self.failures:
            say(f"rebuilt from {top}.tar.gz: every file the same, byte for byte")

    def unlike(self, shipped, rebuilt):
        """Fails where <rebuilt> is not <shipped>, naming the files inside that differ."""
        if shipped.read_bytes() == rebuilt.read_bytes():
            return
        inside = differences(shipped, rebuilt, self.scratch / "unlike")
        self.fail(
            f"{shipped.name} is not as rebuilt from the source archive"
            + (f": {listed(inside)} differ" if inside else "")
        )
        if shutil.which("diffoscope"):
            subprocess.run(["diffoscope", shipped, rebuilt], check=False)

    def other_packages(self):
        """The packages that the bill of materials names whose version is not this machine's:
        (package:arch, its version there, its version here or "")."""
        bill = self.file(f"reports-{self.version}.spdx.json")
        here = first_line("dpkg", "--print-architecture")
        distro = debian.distro("installed")
        found = []
        for element in json.loads(bill.read_text(encoding="utf-8")).get("packages", []):
            for reference in element.get("externalRefs", []):
                locator = re.fullmatch(
                    r"pkg:deb/debian/([^@]+)@[^?]+\?arch=([^&]+)&distro=(.+)",
                    reference.get("referenceLocator", ""),
                )
                if not locator or locator[3] != distro:
                    continue  # another suite's, which the release fetches as it did
                package = (
                    locator[1] if locator[2] in ("all", here) else f"{locator[1]}:{locator[2]}"
                )
                installed = run(
                    "dpkg-query",
                    "--show",
                    "--showformat=${Version}",
                    package,
                    output=True,
                    check=False,
                    stderr=subprocess.DEVNULL,
                ).strip()
                if installed != element["versionInfo"]:
                    found.append((package, element["versionInfo"], installed))
        return found

    def __call__(self):
        os.environ["TZ"] = "UTC"
        os.environ["LC_ALL"] = "C.UTF-8"
        os.environ.pop("CMAKE_GENERATOR", None)
        try:
            for part in (
                self.listing,
                self.archives,
                self.linux,
                self.packages,
                self.debian_source,
                self.contents,
                self.sbom,
                self.cases,
                self.source,
                self.signature,
                self.rebuild,
            ):
                part()
        finally:
            shutil.rmtree(self.scratch, ignore_errors=True)
        if self.failures:
            faults = "\n  ".join(self.failures)
            raise SystemExit(
                f"dist/ is not as the release makes it ({len(self.failures)}"
                f" failures):\n  {faults}"
            )
        say(
            f"verified: dist/ holds the release {self.version} as it must, and every shipped"
            " program passes every case"
        )


class Bill:
    """The notices and the bill of materials, held to what this finds itself, not to what the
    release derived: each kind of release file carries the notices of, and its programs
    STATIC_LINK, the components of tools/release/carried.txt, no more and no fewer; each notice
    is the copyright file of the very version that the bill names, and that version is the one
    that supplied the objects: this machine's installed package, or, for a machine whose musl
    comes from another suite, that suite's package of the version, fetched again; the bill
    itself: one primary element, every reference resolves, every licence expression parses
    against the SPDX licence list and the texts that it carries, every file of dist/ and every
    file inside each binary one has its right sums, and the .rpm's License tag is what the bill
    declares of it."""

    def __init__(self, verification):
        self.v = verification
        self.fail = verification.fail

    def check(self):
        v = self.v
        path = v.file(f"reports-{v.version}.spdx.json")
        if not path:
            return  # the listing names what is missing
        try:
            document = json.loads(path.read_text(encoding="utf-8"))
        except ValueError as error:
            self.fail(f"{path} is not JSON: {error}")
            return
        if document.get("spdxVersion") != "SPDX-2.3":
            self.fail(f"{path} is not an SPDX 2.3 document")
            return
        self.elements = {"SPDXRef-DOCUMENT": document}
        refs = []
        for item in document.get("hasExtractedLicensingInfos", []):
            if not item.get("extractedText"):
                self.fail(f"the bill of materials has no text of {item.get('licenseId')}")
            refs.append(item.get("licenseId"))
        kinds = {"packages": [], "files": []}
        for array, ids in kinds.items():
            for item in document.get(array, []):
                if item["SPDXID"] in self.elements:
                    self.fail(f"the bill of materials has two elements {item['SPDXID']}")
                self.elements[item["SPDXID"]] = item
                ids.append(item["SPDXID"])
        # The list's identifiers, but those that it deprecates, and the texts carried.
        listed_ids = sbom.licence_list()["licenses"]
        self.deprecated = {e["licenseId"] for e in listed_ids if e.get("isDeprecatedLicenseId")}
        self.known = {e["licenseId"] for e in listed_ids} - self.deprecated | set(refs)
        self.exceptions = {
            entry["licenseExceptionId"]
            for entry in json.loads(sbom.EXCEPTIONS.read_text())["exceptions"]
        }
        for id_ in kinds["packages"] + kinds["files"]:
            for field in ("licenseConcluded", "licenseDeclared"):
                if field in self.elements[id_]:
                    self.expression(f"{id_}'s {field}", self.elements[id_][field])
        for id_ in kinds["packages"]:
            if "primaryPackagePurpose" not in self.elements[id_]:
                self.fail(f"the bill of materials gives {id_} no primaryPackagePurpose")

        # Every relationship joins two elements; one element is described; what links to what.
        self.related = {}
        described = []
        for link in document.get("relationships", []):
            a, kind, b = (
                link["spdxElementId"],
                link["relationshipType"],
                link["relatedSpdxElement"],
            )
            for end in (a, b):
                if end not in self.elements:
                    self.fail(f"the bill of materials relates {a} {kind} {b}, but has no {end}")
            if kind == "DESCRIBES" and a == "SPDXRef-DOCUMENT":
                described.append(b)
            self.related.setdefault((kind, a), []).append(b)
        if len(described) != 1:
            self.fail(
                f"the bill of materials describes {len(described)} primary elements, not"
                f" one: {listed(described)}"
            )
        # The primary element has an identifier as its components do, a package URL; every
        # component a licence concluded; a package that holds no files says so.
        for id_ in described:
            refs = self.elements.get(id_, {}).get("externalRefs", [])
            if not any(ref.get("referenceType") == "purl" for ref in refs):
                self.fail(f"the bill of materials gives its primary element {id_} no purl")
        for id_ in kinds["packages"]:
            item = self.elements[id_]
            if item.get("primaryPackagePurpose") == "LIBRARY" and item.get(
                "licenseConcluded", "NOASSERTION"
            ) in ("NOASSERTION", "NONE"):
                self.fail(f"the bill of materials concludes no licence of {id_}")
            if not self.related.get(("CONTAINS", id_)) and item.get("filesAnalyzed") is not False:
                self.fail(f"the bill of materials has {id_}, which holds no file, not say so")

        # dist/'s files: each with its sum, but the bill itself and the sums and their signature,
        # which are made after it.
        self.package_of = {}
        for id_ in kinds["packages"]:
            item = self.elements[id_]
            if "packageFileName" in item:
                self.package_of[item["packageFileName"]] = item
        for file in v.present:
            if file in (path.name, "SHA256SUMS", signature.NAME):
                continue
            item = self.package_of.get(file, {})
            if item.get("checksums", [{}])[0].get("checksumValue") != sha256(v.dist / file):
                self.fail(f"the bill of materials names {file} without its sum")

        # The packages: this machine's, and the others', whose C library is their suite's.
        shipments = []
        for machine, files in v.packages_of.items():
            row = machines()[machine]
            arch, suite = row["arch"], row["suite"]
            if machine == v.this_machine:
                arch, suite = "", "installed"
            elif suite == "installed":
                suite = debian.codename()
            for file in files:
                shipments.append(
                    (file, v.unpacked(file.rsplit(".", 1)[1], machine), "package", arch, suite)
                )
        shipments += [
            (
                f"{v.top('windows', name)}.zip",
                v.scratch / f"windows-{name}",
                "windows",
                "",
                "installed",
            )
            for name in windows()
        ]
        shipments += [
            (
                f"{v.top('linux', name)}.tar.gz",
                v.scratch / name,
                "linux",
                machine["arch"],
                machine["suite"],
            )
            for name, machine in machines().items()
        ]
        self.notices = set()  # the copyright files of the components, as this machine has them
        for shipment in shipments:
            self.shipment(*shipment)

        # Each text of a licence that the SPDX list lacks quotes its copyright file's paragraph.
        for item in document.get("hasExtractedLicensingInfos", []):
            try:
                text = components.licence_text(item.get("licenseId", ""), sorted(self.notices))
            except Stop as error:
                text = str(error)
            if item.get("extractedText") != text:
                self.fail(
                    f"the bill of materials' text of {item.get('licenseId')} is not the one of"
                    " its copyright file"
                )

        # Each .rpm's License tag is what the bill declares of it.
        for _, rpm in v.packages_of.values():
            if v.file(rpm) and rpm in self.package_of:
                tag = run(
                    "rpm",
                    "--query",
                    "--package",
                    "--queryformat",
                    "%{LICENSE}",
                    v.dist / rpm,
                    output=True,
                )
                declared = self.package_of[rpm]["licenseDeclared"]
                if tag != declared:
                    self.fail(
                        f"{rpm}: its License tag [{tag}] is not what the bill declares,"
                        f" [{declared}]"
                    )

    def expression(self, what, expression):
        """A licence expression: identifiers of the list or of the texts carried, each
        optionally WITH an exception of the list, joined by AND and OR, in balanced
        parentheses."""
        if expression in ("NOASSERTION", "NONE"):
            return
        depth, expect = 0, "operand"
        for token in expression.replace("(", " ( ").replace(")", " ) ").split():
            if expect == "operand" and token == "(":
                depth += 1
            elif expect == "operand" and token in self.known:
                expect = "operator"
            elif expect == "exception" and token in self.exceptions:
                expect = "operator"
            elif expect == "operator" and token == "WITH":
                expect = "exception"
            elif expect == "operator" and token in ("AND", "OR"):
                expect = "operand"
            elif expect == "operator" and token == ")" and depth > 0:
                depth -= 1
            elif token in self.deprecated:
                self.fail(f"{what}: [{expression}] names {token}, which the SPDX list deprecates")
                return
            else:
                self.fail(
                    f"{what}: [{expression}] is not an SPDX licence expression of the list"
                    f" {sbom.LICENCES}, at '{token}'"
                )
                return
        if expect != "operator" or depth != 0:
            self.fail(f"{what}: [{expression}] is not a whole SPDX licence expression")

    def component(self, id_, arch, suite):
        """The component that <id_> names, as this machine finds it: the package of the bill's
        name for <arch>, or for all, installed or, where the machine's musl comes from another
        suite, of the bill's version in <suite>: its version, architecture, Debian release,
        copyright file and the SHA-256 of its package file; None where the package is neither
        installed nor in the suite."""
        name, version = self.elements[id_]["name"], self.elements[id_]["versionInfo"]
        for qualified in (f"{name}:{arch}", name):
            done = run(
                "dpkg-query",
                "--show",
                "--showformat=${Version} ${Architecture}",
                qualified,
                check=False,
                stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL,
            )
            fields = done.stdout.split()
            if done.returncode == 0 and len(fields) == 2 and fields[1] in (arch, "all"):
                notice = Path(f"/usr/share/doc/{name}/copyright")
                (sum_,) = debian.sums([(name, *fields)]).values()
                return (*fields, debian.distro("installed"), notice, sum_)
        if suite == "installed":
            return None
        debs = self.v.scratch / "debs" / f"{name}-{arch}"
        try:
            debian.fetch(debs, suite, arch, [f"{name}={version}"])
        except debian.Unfetched as error:
            say(str(error))
            return None
        deb = next(debs.glob("*.deb"))
        unpack(deb, debs / "root")
        notice = debs / "root" / "usr" / "share" / "doc" / name / "copyright"
        found = debian.fields(deb, "Version", "Architecture")
        return (*found, debian.distro(suite), notice, sha256(deb))

    def facts(self, file, id_, found):
        """Fails unless the bill's element <id_> says of its component what <found> says: its
        version, package URL and CPE, the sum of its package file, and the licences that its
        copyright file declares."""
        item = self.elements[id_]
        name, version = item["name"], item["versionInfo"]
        if found is None:
            self.fail(
                f"{file}: the bill of materials names {name} {version}, which no package"
                " installed here, nor of its suite, is"
            )
            return
        found_version, arch, release, notice, sum_ = found
        if found_version != version:
            self.fail(
                f"{file}: the bill of materials names {name} {version}, but the package that"
                f" supplied it is {found_version}"
            )
        refs = {
            ref["referenceType"]: ref["referenceLocator"] for ref in item.get("externalRefs", [])
        }
        wanted = {"purl": sbom.purl(name, found_version, arch, release)}
        if components.cpe(name, found_version):
            wanted["cpe23Type"] = components.cpe(name, found_version)
        if refs != wanted:
            self.fail(f"{file}: the bill of materials refers to {name} as {refs}, not {wanted}")
        sums = [{"algorithm": "SHA256", "checksumValue": sum_}]
        if item.get("checksums") != sums:
            self.fail(
                f"{file}: the bill of materials gives {name} {version} the sums"
                f" {item.get('checksums')}, but its package file's SHA-256 is {sum_}"
            )
        if notice.exists():
            self.notices.add(notice)
            declared = components.declared(name, notice)
            if item.get("licenseDeclared") != declared:
                self.fail(
                    f"{file}: the bill of materials declares {name}"
                    f" [{item.get('licenseDeclared')}], and its copyright file [{declared}]"
                )

    def carries(self, what, names, patterns, hint):
        """Fails unless each of <patterns> matches one of <names>, and each name is matched."""
        for pattern in patterns:
            count = len([name for name in names if re.search(pattern, name)])
            if count != 1:
                self.fail(f"{what} match {pattern} {count} times, not once{hint}")
        unmatched = [name for name in names if not any(re.search(p, name) for p in patterns)]
        if unmatched:
            self.fail(f"{what} hold beside what they must: {listed(unmatched)}{hint}")

    def shipment(self, file, folder, kind, arch, suite):
        """A binary file: its files and their sums; the components that its programs
        STATIC_LINK and its notices, as carried.txt says, each the very version's copyright file."""
        item = self.package_of.get(file)
        if not item or not folder.is_dir():
            return
        inside = files_below(folder)
        paths, linked, dynamic, sha1s, programs = [], [], [], [], ["MIT"]
        for file_id in self.related.get(("CONTAINS", item["SPDXID"]), []):
            element = self.elements.get(file_id)
            if element is None:
                continue  # a dangling reference, which the bill's own check names
            path = re.sub(r"^\./", "", element.get("name", element.get("fileName", "")))
            paths.append(path)
            for checksum in element.get("checksums", []):
                algorithm = checksum["algorithm"]
                if algorithm == "SHA1":
                    sha1s.append(checksum["checksumValue"])
                if (folder / path).exists() and checksum["checksumValue"] != digest(
                    folder / path, algorithm
                ):
                    self.fail(f"the bill of materials gives {file}'s {path} the wrong {algorithm}")
            parts = self.related.get(("STATIC_LINK", file_id), [])
            linked += parts
            if not program_name(path):
                continue
            # What a program is made of: our own work, and a part of each component, under
            # some of the licences that the bill concludes of it, which are of every part that
            # any program took of it (libgcc's soft-fp code, which the portable programs for
            # arm64 take, and the .deb's do not).
            concluded = set(components.terms(element.get("licenseConcluded", "NOASSERTION")))
            licences = {
                self.elements[part]["name"]: self.elements[part]["licenseConcluded"]
                for part in parts
                if part in self.elements
            }
            whole = components.terms(components.conjunction(["MIT", *licences.values()]))
            lacking = [
                name
                for name, licence in licences.items()
                if not concluded & set(components.terms(licence))
            ]
            beyond = sorted(concluded - set(whole))
            if "MIT" not in concluded or lacking or beyond:
                self.fail(
                    f"{file}: the bill of materials concludes its {path}"
                    f" [{element.get('licenseConcluded')}], not what it is made of: MIT and"
                    f" a part of each of [{listed(sorted(licences))}]"
                    + (f", none of [{listed(lacking)}]" if lacking else "")
                    + (f", and beside them [{listed(beyond)}]" if beyond else "")
                )
            programs.append(element.get("licenseConcluded", "NOASSERTION"))
            if kind == "package":
                libraries = self.related.get(("DYNAMIC_LINK", file_id), [])
                dynamic += libraries
                names = [
                    self.elements[library]["name"]
                    for library in libraries
                    if library in self.elements
                ]
                if names != ["libc6"]:
                    self.fail(
                        f"{file}: the bill of materials has its {path} DYNAMIC_LINK"
                        f" [{listed(names)}], not libc6, the C library"
                    )
        # A package that holds files says so, with their verification code.
        if item.get("filesAnalyzed") is not True or item.get("packageVerificationCode", {}).get(
            "packageVerificationCodeValue"
        ) != sbom.verification_code(sha1s):
            self.fail(
                f"the bill of materials has {file} hold files, but not filesAnalyzed with"
                " their packageVerificationCode, as SPDX asks of a package that holds files"
            )
        if item.get("licenseConcluded") != components.conjunction(programs):
            self.fail(
                f"the bill of materials concludes {file} [{item.get('licenseConcluded')}], not"
                f" [{components.conjunction(programs)}], what its programs are"
            )
        self.v.differ(
            f"the bill of materials' files of {file}, beside what it holds", paths, inside
        )

        # What the file must carry.
        wanted = carried()
        table = {
            pattern.replace("@ARCH@", arch): licences for pattern, licences in wanted[kind].items()
        }
        patterns = list(table)
        terms_of = [*table.items(), *wanted.get(arch, {}).items()]
        hint = (
            f" (the lines '{kind}'{f' and {arch!r}' if arch else ''} of"
            " tools/release/carried.txt say what it carries)"
        )
        names = []
        host = arch or first_line("dpkg", "--print-architecture")
        for component in dict.fromkeys(linked):
            if component not in self.elements:
                continue  # a dangling reference, which the bill's own check names
            name, version = (
                self.elements[component]["name"],
                self.elements[component]["versionInfo"],
            )
            names.append(name)
            found = self.component(component, host, suite)
            self.facts(file, component, found)
            licences = [
                licence
                for pattern, terms in terms_of
                if re.search(pattern, name)
                for licence in terms
            ]
            concluded = components.terms(self.elements[component]["licenseConcluded"])
            self.v.differ(
                f"{file}: the licences that the bill of materials concludes of {name}",
                concluded,
                licences,
                hint,
            )
            shipped = list(folder.glob(f"*/licenses/{name}"))
            if found and found[3].exists() and shipped and sha256(shipped[0]) != sha256(found[3]):
                self.fail(f"{file}: licenses/{name} is not the copyright file of {name} {version}")
        for library in dict.fromkeys(dynamic):
            if library in self.elements:
                self.facts(file, library, self.component(library, host, suite))
        self.carries(f"{file}: its linked components", names, patterns, hint)
        if kind != "package":  # a package has its own copyright file, and ships no notices
            notices = [notice.name for notice in folder.glob("*/licenses/*")]
            self.carries(f"{file}: its notices", notices, patterns, hint)
