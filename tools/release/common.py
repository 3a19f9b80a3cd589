# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""What a release is made of, for the release driver, its verification and the boots.

Each name comes from its one source: the plain tables (cmake/machines.txt, cmake/kernels.txt),
the build's CMake data, which tools/release/facts.cmake gives, CHANGELOG.md, the time stamp of
the commit, and the packages' machine, from dpkg and uname.
"""

import functools
import hashlib
import json
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import zipfile
from datetime import datetime, timezone
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


class Stop(Exception):
    """A fault that ends the command, with its message."""


def run(*command, cwd=ROOT, output=False, check=True, **options):
    """Runs a command; with output, returns its standard output as text."""
    if output:
        options.setdefault("stdout", subprocess.PIPE)
    done = subprocess.run(
        [str(part) for part in command], cwd=cwd, check=False, text=True, **options
    )
    if check and done.returncode != 0:
        raise Stop(f"{' '.join(map(str, command))} failed with status {done.returncode}")
    return done.stdout if output else done


def shown(*command, cwd=ROOT, **options):
    """Runs a command as run does, its output and errors shown as they come; returns them, as
    text, for what the caller reads of them."""
    with subprocess.Popen(
        [str(part) for part in command],
        cwd=cwd,
        text=True,
        errors="replace",  # a build may print any bytes, which are shown, not read
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        **options,
    ) as process:
        lines = []
        for line in process.stdout:
            print(line, end="", flush=True)
            lines.append(line)
    if process.returncode != 0:
        raise Stop(f"{' '.join(map(str, command))} failed with status {process.returncode}")
    return "".join(lines)


def first_line(*command):
    """The first line of a command's output."""
    return run(*command, output=True).strip()


def pipe(producer, *consumer, **options):
    """Runs <consumer> on the output of <producer>, failing where either fails."""
    first = subprocess.Popen([str(part) for part in producer], stdout=subprocess.PIPE)
    run(*consumer, stdin=first.stdout, **options)
    first.stdout.close()
    if first.wait() != 0:
        raise Stop(f"{' '.join(map(str, producer))} failed with status {first.returncode}")


def digest(path, algorithm):
    with open(path, "rb") as file:
        return hashlib.file_digest(file, algorithm.lower()).hexdigest()


def sha256(path):
    return digest(path, "sha256")


def tail(text, length):
    """The end of a long output, for a failure's message."""
    return text[-length:]


def table(path):
    """The rows of a plain table, each a dict by the names of its header: the comment line just
    before its first row. Columns are separated by spaces; the last runs to the end of the line.
    """
    header = None
    rows = []
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("#"):
            if not rows:
                header = line[1:].split()
            continue
        if not line.strip():
            continue
        values = line.split(None, len(header) - 1)
        if len(values) < len(header):
            missing = header[len(values)]
            raise Stop(f"{path}:{number}: the line [{line}] has no column {missing}")
        rows.append(dict(zip(header, values)))
    return rows


MACHINES = ROOT / "cmake" / "machines.txt"
WINDOWS = ROOT / "cmake" / "windows.txt"
KERNELS = ROOT / "cmake" / "kernels.txt"


@functools.cache
def machines():
    """The Linux machines of the portable archives, by name, in the table's order."""
    return {row["machine"]: row for row in table(MACHINES)}


@functools.cache
def windows():
    """The Windows machines of the zips, by name, in the table's order."""
    return {row["machine"]: row for row in table(WINDOWS)}


def emulator(machine):
    """The command that runs a program of <machine>: qemu-user, on its oldest CPU."""
    command = [f"qemu-{machine['qemu']}"]
    if machine["cpu"] != "-":
        command += ["-cpu", machine["cpu"]]
    return command


@functools.cache
def kernels():
    """The kernels that the boots run the archives' programs on."""
    rows = table(KERNELS)
    for row in rows:
        if row["need"] not in ("required", "optional"):
            raise Stop(f"{KERNELS}: the line of {row['package']} is neither required nor optional")
        machine = machines()[row["machine"]]
        if int(row["page"]) > int(machine["page"]):
            raise Stop(
                f"{KERNELS}: {row['suite']}'s {row['package']}:{row['arch']} has {row['page']} KiB"
                f" pages, more than the {machine['page']} KiB that the page column of"
                f" {row['machine']} in cmake/machines.txt aligns its programs to"
            )
    return rows


@functools.cache
def facts():
    """The build's CMake data: the programs, the man pages' languages, the version, the
    packages' placeholder maintainer, the archive's allowance and the case table, with each
    case's script in facts()["scripts"]."""
    folder = Path(tempfile.mkdtemp(prefix="reports-facts-"))
    try:
        run("cmake", "-D", f"OUT={folder}", "-P", ROOT / "tools" / "release" / "facts.cmake")
        data = json.loads((folder / "facts.json").read_text(encoding="utf-8"))
        data["scripts"] = {
            case["name"]: (folder / "cases" / case["name"]).read_text(encoding="utf-8")
            for case in data["cases"]
        }
    finally:
        shutil.rmtree(folder)
    return data


def overview_pages(tree, folder):
    """Writes <folder>/<language>/reports.7 ("." for English) from <tree>'s man pages, as the
    build makes the overview pages."""
    run(
        "cmake",
        "-D",
        f"OUT={folder}",
        "-D",
        f"PAGES={tree}",
        "-P",
        ROOT / "tools" / "release" / "facts.cmake",
        stdout=subprocess.DEVNULL,
    )
    return Path(folder) / "overview"


def epoch(root=ROOT):
    """SOURCE_DATE_EPOCH where it is set, else the last commit's time, or in the source archive
    the one that it carries in .source-date-epoch."""
    if "SOURCE_DATE_EPOCH" in os.environ:
        value = os.environ["SOURCE_DATE_EPOCH"]
    elif (root / ".git").exists():
        value = first_line("git", "-C", root, "log", "-1", "--format=%ct")
    elif (root / ".source-date-epoch").exists():
        value = (root / ".source-date-epoch").read_text().splitlines()[0]
    else:
        raise Stop("no SOURCE_DATE_EPOCH: not a git clone, nor a source archive")
    if not re.fullmatch(r"[0-9]+", value):
        raise Stop(f"SOURCE_DATE_EPOCH '{value}' is not a number of seconds")
    return int(value)


def unreleased(changelog):
    """The number of items in CHANGELOG.md's Unreleased section."""
    count, inside = 0, False
    for line in Path(changelog).read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            inside = line == "## [Unreleased]"
        elif inside and line.startswith("- "):
            count += 1
    return count


# A dated section of CHANGELOG.md: its heading, then everything up to the next heading or the
# footer's links.
DATED = re.compile(
    r"^## \[([^]\n]+)\] - [0-9]{4}-[0-9]{2}-[0-9]{2}\n.*?(?=^## |^\[[^]\n]+\]: |\Z)",
    re.MULTILINE | re.DOTALL,
)


def dated(text):
    """The dated sections of a CHANGELOG.md's <text>: {version: the section's text}."""
    return {found[1]: found[0].rstrip() for found in DATED.finditer(text)}


def first_dated(root):
    """{version: (the commit that first dated its section of CHANGELOG.md, the section then)},
    from the clone's history; where the clone is shallow, None, as its history is cut."""
    if first_line("git", "-C", root, "rev-parse", "--is-shallow-repository") == "true":
        return None
    found = {}
    log = "git", "-C", root, "log", "--reverse", "--format=%H", "--", "CHANGELOG.md"
    for commit in run(*log, output=True).split():
        text = run("git", "-C", root, "show", f"{commit}:CHANGELOG.md", output=True)
        for name, section in dated(text).items():
            found.setdefault(name, (commit, section))
    return found


def changed_releases(root=ROOT):
    """Fails where a released version's section of CHANGELOG.md has changed since its commit.

    A version is released once, from the commit that first dated its section: the section
    stays as that commit wrote it, and a later change goes under [Unreleased]. A shallow clone,
    whose history is cut, is said to be unchecked; a source archive is its release's commit."""
    if not (root / ".git").exists():
        return  # the source archive of a release, which the release made from its commit
    first = first_dated(root)
    if first is None:
        say("CHANGELOG.md: no released section checked, as this clone's history is shallow")
        return
    now = dated((root / "CHANGELOG.md").read_text(encoding="utf-8"))
    changed = [name for name, section in now.items() if first.get(name, (0, section))[1] != section]
    if changed:
        raise Stop(
            "a released version's section never changes, but CHANGELOG.md's "
            + ", ".join(f"[{name}] is not as {first[name][0][:12]} dated it" for name in changed)
            + ": write the change under [Unreleased]"
        )
    say("CHANGELOG.md: every released version's section is as the commit that dated it")


def dated_here(root, release):
    """Why the tagged commit is not the release of <release>, or "": a version is released from
    the commit that first dated its section of CHANGELOG.md, or one with the same tree."""
    first = first_dated(root)
    if first is None:
        return f"this clone's history is shallow, so the commit that dated [{release}] is unknown"
    if release not in first:
        return f"no commit dated [{release}] in CHANGELOG.md"
    tree = first_line("git", "-C", root, "rev-parse", f"{first[release][0]}^{{tree}}")
    if tree != first_line("git", "-C", root, "rev-parse", "HEAD^{tree}"):
        return f"its tree is not that of {first[release][0][:12]}, which dated [{release}]"
    return ""


def version(root, seconds):
    """The version that the release files carry, and why it is a snapshot (or "").

    The tree is the release of cmake/version.cmake's version where its commit is tagged
    v<version> and CHANGELOG.md has no unreleased change; else it is a snapshot,
    <version>+snapshot.<YYYYMMDD>.<HHMMSS> at <seconds>, which sorts after <version> and before
    the next. The source archive carries the name in .release-version, so that a release made
    from it is the same."""
    release = facts()["version"]
    if (root / ".release-version").exists():
        name = (root / ".release-version").read_text().splitlines()[0]
        return name, "" if name == release else "it is the source of a snapshot"
    count = unreleased(root / "CHANGELOG.md")
    why = ""
    if count > 0:
        why = f"CHANGELOG.md has {count} unreleased changes"
    elif not (root / ".git").exists():
        why = "it is not a git clone, nor a source archive"
    elif (
        f"v{release}"
        not in run("git", "-C", root, "tag", "--points-at", "HEAD", output=True).split()
    ):
        why = f"its commit is not tagged v{release}"
    else:
        why = dated_here(root, release)
    if not why:
        return release, ""
    stamp = datetime.fromtimestamp(seconds, timezone.utc).strftime("%Y%m%d.%H%M%S")
    return f"{release}+snapshot.{stamp}", why


def rpm_version(name):
    """The version <name> as the RPM's header and file name write it: a snapshot's,
    <version>+snapshot.<date>.<time>, as Fedora writes a snapshot, <version>^<date>.<time>,
    which sorts after <version> and before any later one (cmake/changelog.cmake)."""
    return name.replace("+snapshot.", "^")


def packages(name):
    """The file names of the Debian package, built from the source package, whose Debian
    revision is 1, and of the RPM, as rpmbuild names it, of each machine of the machine table:
    {machine: (deb, rpm)}, in the table's order."""
    rpm = rpm_version(name)
    return {
        machine: (f"reports_{name}-1_{row['arch']}.deb", f"reports-{rpm}-1.{row['rpm']}.rpm")
        for machine, row in machines().items()
    }


def source_package(name):
    """The file names of the Debian source package: its .dsc, its Debian tarball and its
    upstream tarball, which is the source archive."""
    return f"reports_{name}-1.dsc", f"reports_{name}-1.debian.tar.xz", f"reports_{name}.orig.tar.gz"


# A maintainer, as Debian's Maintainer field and rpm's Packager name one: a name and an address.
MAINTAINER = re.compile(r"[^<>\n]*[^<>\s] <[^<>@\s]+@[^<>@\s]+>")


def carried(archive, name):
    """The first line of the file <name> at the top of the source archive <archive>, as the
    archive carries its time stamp, its version and its maintainer; "" where it has none."""
    with tarfile.open(archive) as tarred:
        try:
            member = tarred.extractfile(f"{Path(archive).name.removesuffix('.tar.gz')}/{name}")
            return member.read().decode("utf-8").strip()
        except (KeyError, AttributeError):
            return ""


def changes_file(name):
    """The file name of the .changes of the source package and every .deb, as mergechanges
    names one of many architectures."""
    return f"reports_{name}-1_multi.changes"


def buildinfos(name):
    """The file name of the .buildinfo of each machine's .deb, as dpkg-buildpackage names the
    record of the build that it writes beside the .changes: {machine: its file}, in the
    machine table's order."""
    return {
        machine: f"reports_{name}-1_{row['arch']}.buildinfo" for machine, row in machines().items()
    }


def statement(name):
    """The file name of the in-toto statement of the release's provenance."""
    return f"reports-{name}.intoto.json"


def repository_top(name):
    """The name of the archive of the release <name>'s package repositories, without
    .tar.gz, which is its top folder's too (repository.py)."""
    return f"reports-{name}-repository"


def release_files(name):
    """Every file of dist/, sorted."""
    files = [
        *(file for pair in packages(name).values() for file in pair),
        *buildinfos(name).values(),
        changes_file(name),
        *source_package(name),
        f"reports-{name}.tar.gz",
        f"reports-{name}.spdx.json",
        statement(name),
        f"{repository_top(name)}.tar.gz",
        "SHA256SUMS",
        "SHA256SUMS.asc",
    ]
    files += [f"reports-{name}-linux-{machine}.tar.gz" for machine in machines()]
    files += [f"reports-{name}-windows-{machine}.zip" for machine in windows()]
    return sorted(files)


def members(kind):
    """The files that <kind> holds, sorted, beside those of licenses/: bin/<program> and the man
    pages for a Linux archive (linux), <program>.exe for a Windows one (windows), and what is
    installed under usr/ for the packages (deb, rpm); LICENSE and README.md in an archive."""
    programs = facts()["programs"]
    if kind == "windows":
        files = [f"{program}.exe" for program in programs]
    else:
        files = [f"bin/{program}" for program in programs]
        for language in ["", *facts()["languages"]]:
            section = f"share/man/{language}/" if language else "share/man/"
            files += [f"{section}man1/{program}.1.gz" for program in programs]
            files.append(f"{section}man7/reports.7.gz")
    if kind in ("deb", "rpm"):
        files += ["share/doc/reports/copyright", "share/doc/reports/changelog.gz"]
    else:
        files += ["LICENSE", "README.md"]
    if kind == "deb":  # the packaging's own changelog, beside the project's
        files.append("share/doc/reports/changelog.Debian.gz")
    if kind == "rpm":  # the licence, where RPM-based systems keep licences
        files.append("share/licenses/reports/LICENSE")
    return sorted(files)


def program_name(path):
    """The program's file name where <path> is a program, bin/<program> or <program>.exe."""
    for program in facts()["programs"]:
        if re.search(rf"(^|/)bin/{program}$|(^|/){program}\.exe$", path):
            return Path(path).name
    return None


def shipped_readme(text):
    """The README as the archives ship it, without the files that it links to, the pictures
    and the documents of the source: a picture becomes its description, and a link the text
    that it stands on, which names the file of the source archive."""
    text = re.sub(r"!\[([^]]*)\]\([^)]*\)", r"\1", text)
    return re.sub(r"\[([^]]*)\]\([^)]*\)", r"\1", text)


def commit_files(root, folder):
    """Copies the commit's files into <folder>: git's, or, outside git (in an unpacked source
    archive), the tree's, but what the build and the release add."""
    folder.mkdir(parents=True, exist_ok=True)
    if (root / ".git").exists():
        pipe(["git", "-C", root, "archive", "--format=tar", "HEAD"], "tar", "-x", "-C", folder)
        return
    added = {
        "build",
        "dist",
        ".source-date-epoch",
        ".release-version",
        ".release-commit",
        ".release-maintainer",
    }
    for entry in sorted(root.iterdir()):
        if entry.name in added:
            continue
        if entry.is_dir() and not entry.is_symlink():
            shutil.copytree(
                entry,
                folder / entry.name,
                symlinks=True,
                ignore=shutil.ignore_patterns("__pycache__"),
            )
        else:
            shutil.copy2(entry, folder / entry.name, follow_symlinks=False)


def unpack(file, folder):
    """Unpacks a release file, or a Debian package, into <folder>, afresh."""
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    name = str(file)
    if name.endswith(".deb"):
        run("dpkg-deb", "--extract", file, folder)
    elif name.endswith(".rpm"):
        pipe(["rpm2cpio", file], "cpio", "--extract", "--make-directories", "--quiet", cwd=folder)
    elif name.endswith(".zip"):
        with zipfile.ZipFile(file) as archive:
            archive.extractall(folder)
    else:
        run("tar", "-xf", file, cwd=folder)


def files_below(folder):
    """The files below <folder>, relative to it, sorted."""
    found = []
    for top, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(top, name), folder) for name in names]
    return sorted(found)


def listed(items):
    return ", ".join(items)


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


def cache(*parts):
    """The release's one cache, ~/.cache/reports (under XDG_CACHE_HOME where it is set), or the
    folder <parts> below it: what is fetched or made once and kept for later releases."""
    home = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.environ["HOME"], ".cache")
    return Path(home, "reports", *parts)


def say(text):
    print(f"-- {text}", flush=True)
