# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The record of the build: the .buildinfo of each .deb, as dpkg-buildpackage writes it, and an
in-toto Statement whose predicate is an SLSA v1 provenance of every release file: which
builder made them, from which commit and source archive, by which command, and with which
Debian packages, each with its version and the sum of its package file. Both are the same,
byte for byte, for the same commit on the same machine: no time in them but
SOURCE_DATE_EPOCH, and no path of the clone."""

import json
import re
from dataclasses import dataclass
from datetime import datetime, timezone
from email.utils import format_datetime
from pathlib import Path

import bill
import debian
from common import ROOT, Stop, facts, first_line, listed, run, say, sha256
from common import statement as name

STATEMENT = "https://in-toto.io/Statement/v1"
PROVENANCE = "https://slsa.dev/provenance/v1"
# The project names its own kind of build and its builder in tag URIs (RFC 4151) of its
# maintainers' address, as it has no web address of its own.
NAMING = "2026:reports"
COMMAND = "python3 tools/release make"
# What the release sets for every build (make.settle), which the statement records.
SETTINGS = {"LC_ALL": "C.UTF-8", "TZ": "UTC", "umask": "022"}
# The packages whose programs build the release files, beside the README's needed line and
# what they depend on: each machine's cross compiler and musl-dev, and MinGW-w64, come from
# the release line, as their names begin so.
TOOLS = ("build-essential", "debhelper", "dpkg-dev", "rpm")
TOOLCHAIN = re.compile(r"(g\+\+|musl-dev)([-:]|$)")
# Where apt keeps the package files that it downloaded.
APT_CACHE = Path("/var/cache/apt/archives")


def namespace():
    """tag:<the project's address, the placeholder maintainer's>,2026:reports, below which the
    project names its URIs, whoever maintains a release."""
    address = re.search(r"<([^>]+)>", facts()["placeholder"])[1]
    return f"tag:{address},{NAMING}"


def build_type():
    return f"{namespace()}/release/make/v1"


def builder_id():
    return f"{namespace()}/tools/release"


def commit(root=ROOT):
    """The commit that the release is made of: the clone's HEAD, or the one that the source
    archive carries in .release-commit ("" where it carries none)."""
    if (root / ".git").exists():
        return first_line("git", "-C", root, "rev-parse", "HEAD")
    carried = root / ".release-commit"
    return carried.read_text().strip() if carried.exists() else ""


def rfc3339(seconds):
    return datetime.fromtimestamp(seconds, timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def build_date(seconds):
    """A .buildinfo's Build-Date, as dpkg-genbuildinfo writes it, at <seconds>, in UTC."""
    return format_datetime(datetime.fromtimestamp(seconds, timezone.utc))


def copy_buildinfo(source, target, seconds):
    """Copies the .buildinfo <source> to <target> with its Build-Date SOURCE_DATE_EPOCH's: the
    one field that dpkg-genbuildinfo takes from the clock, which would make every build's
    record other than the last."""
    text = Path(source).read_text(encoding="utf-8")
    text = re.sub(r"^Build-Date: .*$", f"Build-Date: {build_date(seconds)}", text, flags=re.M)
    Path(target).write_text(text, encoding="utf-8")


def installed_build_depends(text):
    """The packages that a .buildinfo's <text> names in Installed-Build-Depends: [(name, arch
    or "", version)]."""
    value = debian.stanzas(text)[0].get("Installed-Build-Depends", "")
    return [
        (found[1], found[2] or "", found[3])
        for found in re.finditer(r"([a-z0-9][a-z0-9+.-]*)(?::([a-z0-9-]+))? \(= ([^)]+)\)", value)
    ]


@dataclass(frozen=True)
class Package:
    """A Debian package that the build used: its name, version and architecture, the Debian
    release that it comes from (debian-12), and the SHA-256 of its package file ("" where it
    is not known)."""

    name: str
    version: str
    arch: str
    distro: str
    sha256: str

    def descriptor(self):
        """The statement's resource descriptor of it, named by its package URL, as the bill
        of materials names its components, with the sum of its package file where it is
        known."""
        found = {
            "name": self.name,
            "uri": bill.purl(self.name, self.version, self.arch, self.distro),
        }
        if self.sha256:
            found["digest"] = {"sha256": self.sha256}
        return found


def bill_components(document):
    """The components of the bill of materials <document> (SPDX JSON), as Packages."""
    found = []
    for element in document.get("packages", []):
        if element.get("primaryPackagePurpose") != "LIBRARY":
            continue
        for reference in element.get("externalRefs", []):
            locator = re.fullmatch(
                r"pkg:deb/debian/([^@]+)@[^?]+\?arch=([^&]+)&distro=(.+)",
                reference.get("referenceLocator", ""),
            )
            sums = [c["checksumValue"] for c in element.get("checksums", [])]
            if locator and sums:
                name_, arch, distro = locator.groups()
                found.append(Package(name_, element["versionInfo"], arch, distro, sums[0]))
    return found


@dataclass(frozen=True)
class Installed:
    version: str
    depends: str  # its Pre-Depends and Depends


class System:
    """This machine's installed packages, by (name, arch), and what each virtual name stands
    for, from one call of dpkg-query."""

    def __init__(self):
        self.native = first_line("dpkg", "--print-architecture")
        self.packages, self.provided = {}, {}
        listing = run(
            "dpkg-query",
            "--show",
            "--showformat=${db:Status-Status}\t${Package}\t${Architecture}\t${Version}"
            "\t${Provides}\t${Pre-Depends}, ${Depends}\n",
            output=True,
        )
        for line in listing.splitlines():
            status, name_, arch, version, provides, depends = line.split("\t")
            if status != "installed":
                continue
            self.packages[(name_, arch)] = Installed(version, depends)
            for virtual in re.findall(r"(?:^|, )([^ ,]+)", provides):
                self.provided.setdefault(virtual, []).append((name_, arch))

    def find(self, name_, arch, version=""):
        """The installed package <name_> for <arch> (or "" for any), or for all, or this
        machine's, or another's, of <version> where it is given: (name, arch), or None."""
        for candidate in dict.fromkeys([arch or self.native, "all", self.native]):
            found = self.packages.get((name_, candidate))
            if found and version in ("", found.version):
                return name_, candidate
        if arch:
            return None
        for (other, candidate), found in sorted(self.packages.items()):
            if other == name_ and version in ("", found.version):
                return other, candidate
        return None

    def closure(self, roots):
        """The installed packages <roots> ((name, arch or "")) and every package that they
        depend on, through Pre-Depends and Depends, each alternative that is installed and
        each virtual name's providers, as dpkg-genbuildinfo follows them: {(name, arch)}."""
        seen, pending = set(), list(roots)
        while pending:
            name_, arch = pending.pop()
            found = self.find(name_, arch)
            if found is None:
                pending += [(n, a) for n, a in self.provided.get(name_, []) if (n, a) not in seen]
                continue
            if found in seen:
                continue
            seen.add(found)
            context = self.native if found[1] == "all" else found[1]
            for alternative in re.split(r"\s*[,|]\s*", self.packages[found].depends):
                part = re.match(r"([a-z0-9][a-z0-9+.-]*)(?::([a-z0-9-]+))?", alternative)
                if part:
                    qualifier = part[2] or context
                    pending.append((part[1], "" if qualifier == "any" else qualifier))
        return seen


def toolchain():
    """The names of the packages that build the release files: the README's needed line, and
    of its release line, the tools and compilers that build (TOOLS, TOOLCHAIN)."""
    lines = {
        purpose: run(
            "cmake", "-D", f"LINE={purpose}", "-P", ROOT / "tools" / "setup.cmake", output=True
        ).split()
        for purpose in ("needed", "release")
    }
    chosen = [n for n in lines["release"] if n in TOOLS or TOOLCHAIN.match(n)]
    return [tuple((n + ":").split(":")[:2]) for n in lines["needed"] + chosen]


def used_packages(buildinfos, document):
    """Every Debian package that the build used, each once, sorted by package URL: the
    components of the bill of materials <document>, as it names them; those that the
    .buildinfo files <buildinfos> name in Installed-Build-Depends; and the toolchain, with what
    it depends on, as installed here."""
    system = System()
    found = set()
    for path in buildinfos:
        for name_, arch, version in installed_build_depends(Path(path).read_text()):
            package = system.find(name_, arch, version)
            if package:
                found.add((package[0], version, package[1]))
    for package in system.closure(toolchain()):
        found.add((package[0], system.packages[package].version, package[1]))
    distro = debian.distro("installed")
    sums = package_sums(sorted(found))
    used = {
        bill.purl(n, v, a, distro): Package(n, v, a, distro, sums.get((n, v, a), ""))
        for n, v, a in found
    }
    for component in bill_components(document):
        used[
            bill.purl(component.name, component.version, component.arch, component.distro)
        ] = component
    return [used[uri] for uri in sorted(used)]


def package_sums(wanted):
    """{(name, version, arch): the SHA-256 of its package file} of those of <wanted>, installed
    packages, that apt's index gives (debian.sums), or, where it no longer serves the version,
    apt's cache of the files that it installed holds; the others it names, as the statement
    gives no sum of them."""
    try:
        found = debian.sums(wanted)
    except Stop:  # versions that the suite no longer serves, whose sums the index lacks
        found = {package: debian.SUMS[package] for package in wanted if package in debian.SUMS}
    for name_, version, arch in wanted:
        deb = APT_CACHE / f"{name_}_{version.replace(':', '%3a')}_{arch}.deb"
        if (name_, version, arch) not in found and deb.exists():
            found[(name_, version, arch)] = sha256(deb)
    unknown = [f"{n} {v} ({a})" for n, v, a in wanted if (n, v, a) not in found]
    if unknown:
        say(
            f"the record of the build gives no sum of {len(unknown)} packages of this machine,"
            " as its suite no longer serves their versions (upgrade them): " + listed(unknown)
        )
    return found


@dataclass(frozen=True, kw_only=True)
class Build:
    """What the statement says of a release: its version, whether it is a snapshot, its time
    stamp, its maintainer, the commit and the source archive that it is made of, and the
    Debian packages that it used."""

    version: str
    snapshot: bool
    seconds: int
    maintainer: str
    commit: str
    source: str  # the source archive's file name
    source_sum: str
    packages: list


def external(snapshot, maintainer):
    """The statement's externalParameters: the command, which is the release's whatever the
    user's options that change no file, whether it makes a snapshot, and the maintainer that
    the packages name (--maintainer)."""
    return {
        "command": COMMAND + (" --snapshot" if snapshot else ""),
        "snapshot": snapshot,
        "maintainer": maintainer,
    }


def internal(seconds):
    """The statement's internalParameters: the time stamp of everything, the settings of every
    build, and the machine and the Debian suite that the release is made on."""
    return {
        "SOURCE_DATE_EPOCH": str(seconds),
        **SETTINGS,
        "architecture": first_line("dpkg", "--print-architecture"),
        "suite": debian.codename(),
    }


def run_details(version, seconds):
    """The statement's runDetails: this tool, of the release's version, and the time stamp of
    everything, as the release starts and finishes at no time of its own."""
    return {
        "builder": {"id": builder_id(), "version": {"tools/release": version}},
        "metadata": {"startedOn": rfc3339(seconds), "finishedOn": rfc3339(seconds)},
    }


def sources(build):
    """The first resolved dependencies: the commit, and the source archive."""
    return [
        {"name": "reports", "digest": {"gitCommit": build.commit}},
        {"name": build.source, "digest": {"sha256": build.source_sum}},
    ]


def statement(build, subjects):
    """The in-toto Statement of <build> whose subjects are <subjects>, {file: its SHA-256}."""
    return {
        "_type": STATEMENT,
        "subject": [
            {"name": file, "digest": {"sha256": subjects[file]}} for file in sorted(subjects)
        ],
        "predicateType": PROVENANCE,
        "predicate": {
            "buildDefinition": {
                "buildType": build_type(),
                "externalParameters": external(build.snapshot, build.maintainer),
                "internalParameters": internal(build.seconds),
                "resolvedDependencies": [
                    *sources(build),
                    *(package.descriptor() for package in build.packages),
                ],
            },
            "runDetails": run_details(build.version, build.seconds),
        },
    }


def text(document):
    """The statement as the release writes it: JSON, its keys sorted, two spaces a level."""
    return json.dumps(document, indent=2, sort_keys=True, ensure_ascii=False) + "\n"


def write(*, dist, version, snapshot, seconds, maintainer, buildinfos):
    """Writes dist/<name(version)>, the statement of every other file of <dist>, which holds
    the source archive, the bill of materials and the .buildinfo files <buildinfos>."""
    document = json.loads((dist / f"reports-{version}.spdx.json").read_text(encoding="utf-8"))
    source = f"reports-{version}.tar.gz"
    subjects = {
        entry.name: sha256(entry)
        for entry in sorted(Path(dist).iterdir())
        if entry.name != name(version)
    }
    build = Build(
        version=version,
        snapshot=snapshot,
        seconds=seconds,
        maintainer=maintainer,
        commit=commit(),
        source=source,
        source_sum=subjects[source],
        packages=used_packages([dist / file for file in buildinfos], document),
    )
    (dist / name(version)).write_text(text(statement(build, subjects)), encoding="utf-8")
