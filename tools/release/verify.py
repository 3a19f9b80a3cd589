# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""Verifies a finished dist/ as users get it, and its signature; it rebuilds it with --rebuild
only. It names every fault that its parts find, and fails unless there is none. The parts run
in three stages, each only where the one before found nothing, as nothing that dist/ carries
may run before dist/ is known to be the signer's and to hold what it must:

 what proves it the signer's; a failure here stops the verification:
  signature SHA256SUMS.asc is a good signature of SHA256SUMS by a key of the keyring that
            --keyring names, or else of the repository's KEYS, and by the key that
            --fingerprint pins; neither key nor subkey revoked or expired, none DSA or RSA
            under 2048 bits, its digest stronger than SHA-1, its class a binary document's;
            with no keyring and no KEYS, the release is unverified, and fails, unless
            --unsigned says that it is meant to be
  sums      SHA256SUMS lists every other file of dist/, each with its right sum
 what only reads dist/'s files:
  listing   dist/ holds exactly the release's files, and the README's Download table a row for
            each; the source archive carries the time stamp, the version and a maintainer
  signatures the .changes, the .dsc and each .buildinfo are clear-signed, and each RPM signed,
            by the key that signed SHA256SUMS.asc, by the same policy; dscverify takes the
            .changes, which lists the source package and every .deb and .buildinfo, and rpm -K
            each RPM, with the key imported (unless dist/ is --unsigned)
  archives  each archive holds exactly its files (the repositories' the part repository
            lists), with their modes, owner and times, a Linux archive weighs no more than its
            bound, and a zip's programs are PE programs of its machine
  linux     each Linux archive's programs are for its machine, static and hardened, aligned to
            its kernels' pages, and within their bound; each package's are for its machine
  packages  each machine's .deb and .rpm hold exactly their files, with their kinds, modes,
            owners and link targets, and no maintainer script or scriptlet; their fields and
            dependencies are what the build makes of the commit
  repository the repositories' archive holds exactly what repository.py makes; each suite's
            Release has its fields, dated SOURCE_DATE_EPOCH, no Valid-Until and no sum but
            SHA-256, each index's sum and size; InRelease signs Release's very bytes, and it,
            Release.gpg and repomd.xml.asc are good signatures by the key that signed
            SHA256SUMS.asc, by the same policy (none where dist/ is not signed); each Packages,
            and the Packages.xz that decompresses to it, and the primary metadata list each
            package of dist/ once, with its size, sum and header's fields, and repomd.xml its
            metadata's sums; every package in them is dist/'s, byte for byte
  debian    the source package's .dsc and its two tarballs are what dpkg-source makes of the
            source archive and the commit's packaging, every sum of it right; dpkg-source
            extracts it as it must, its signature required where dist/ is signed; its
            debian/copyright and debian/changelog, and the .debs'
            copyright files, are the build's, byte for byte
  contents  every shipped copy of a file of the commit is that file, or is made from it by a
            named step; the source archive is the commit, and its RPM spec the one that the
            build makes
  sbom      each file carries the notices that it must, each the copyright file of the version
            that supplied it; the bill of materials is whole, and worked out again here, it is
            what the release files and this machine's packages say, element by element
  record    each .deb's .buildinfo is of its version and machine, dated SOURCE_DATE_EPOCH, with
            no path of the build, and gives the .deb's sum; the in-toto statement of the
            provenance is of SLSA's type and of the project's build and builder, its subjects
            are dist/'s files with their sums, its source this commit and the source archive,
            which carries the commit, and it resolves every component of the bill of materials
            and every package of the .buildinfo files, of their versions and sums
  previous  with --previous: the earlier release that it names is older, and passes the
            signature, the sums and the repository parts, by the same keys and policy, before
            the upgrades from it run
 what runs what dist/ carries:
  installs  another machine's packages install in a root of its C library, where man finds
            their pages
  clients   apt, in bare roots of each suite, and dnf, in one of Debian's with rpm's database,
            install this machine's package from the repositories by the README's own lines,
            and apt another machine's, run under qemu-user; with --previous, they install the
            previous release's first and upgrade it as the README says; the programs print
            their reports and man finds their pages; apt refuses the repository with its
            Packages changed, signed by another key, or named with another key by Signed-By,
            and dnf a repomd.xml changed and a package signed by another key, each with its
            own message
  cases     every shipped program passes the whole case table, and runs with RELRO in effect on
            Linux: the Linux archives' and every machine's packages' under qemu-user on the
            machine's oldest CPU, this machine's .deb's natively too, the zips' under Wine
  source    reuse lint and the README's two lines pass in the unpacked source archive
  rebuild   with --rebuild: the release made again from dist/'s own source archive, by its own
            tools, holds the same files with the same bytes, each signature taken from dist/
            where what it signs is the same; it names each file that differs, and each file
            inside it, and says which packages of this machine are not those that the bill of
            materials names, for which alone the bytes may differ

--part NAME runs that part alone (it may repeat): after the first stage, which always runs,
and, for a part of the last stage, after every part of the second, which vets what it runs.
"""

import functools
import os
import re
import shutil
import tempfile
from dataclasses import dataclass
from pathlib import Path

import check_bill
import check_clients
import check_contents
import check_files
import check_packages
import check_record
import check_repository
import check_runs
import check_source
from common import (
    ROOT,
    Stop,
    carried,
    commit_files,
    epoch,
    facts,
    files_below,
    first_line,
    listed,
    packages,
    repository_top,
    run,
    say,
    unpack,
    version,
)


# The release before this one, which --previous names, vetted as this one is (earlier), before
# anything of it runs: the upgrades of the last stage start from its repositories.
def vet_previous(v):
    if not v.options.previous:
        return
    try:
        v.previous = earlier(
            v.options.previous,
            v.scratch / "previous",
            keyring=v.keyring,
            unsigned=v.options.unsigned,
        )
    except Stop as error:
        v.fail(str(error))
        return
    say(f"--previous: {v.previous.version}, whose signature, sums and repositories are good")


@dataclass(frozen=True)
class Part:
    name: str
    stage: str  # "trust", "read" or "run"
    check: object  # the function that checks it, given the Verification


PARTS = [
    Part("signature", "trust", check_files.signature),
    Part("sums", "trust", check_files.sums),
    Part("listing", "read", check_files.listing),
    Part("signatures", "read", check_files.signatures),
    Part("archives", "read", check_files.archives),
    Part("linux", "read", check_files.linux),
    Part("packages", "read", check_packages.packages),
    Part("repository", "read", check_repository.check),
    Part("debian", "read", check_source.debian_source),
    Part("contents", "read", check_contents.contents),
    Part("sbom", "read", check_bill.check),
    Part("record", "read", check_record.record),
    Part("previous", "read", vet_previous),
    Part("installs", "run", check_packages.installs),
    Part("clients", "run", check_clients.clients),
    Part("cases", "run", check_runs.cases),
    Part("source", "run", check_runs.source),
    Part("rebuild", "run", check_runs.rebuild),
]
STAGES = {
    "trust": "the signature and the sums",
    "read": "the parts that only read dist/'s files",
}


@dataclass(frozen=True)
class Options:
    dist: Path
    keyring: Path | None = None
    rebuild: bool = False
    parts: tuple = ()  # the names of the parts to run; none: every part
    fingerprint: str | None = None  # the key that must have signed, as an announcement gives it
    unsigned: bool = False  # dist/ is meant to be unsigned: no signature is checked
    platforms: tuple = ()  # the platforms of the part cases; none: every one of dist/'s
    previous: Path | None = None  # an earlier release, which this one's packages upgrade
    # The release's version and time, for a dist/ that is not this commit's: a --previous one.
    version: str | None = None
    epoch: int | None = None

    def __post_init__(self):
        if self.unsigned and (self.keyring or self.fingerprint):
            raise Stop(
                "--unsigned checks no signature, but --keyring or --fingerprint names a key to"
                " check it with: give the one or the other"
            )
        hexadecimal = (self.fingerprint or "").replace(" ", "")
        if self.fingerprint is not None and not re.fullmatch(
            r"[0-9A-Fa-f]{40}|[0-9A-Fa-f]{64}", hexadecimal
        ):
            raise Stop(
                f"--fingerprint {self.fingerprint} is no key's fingerprint: 40 hexadecimal"
                " digits (64 of a v6 key), as gpg --fingerprint prints them, spaces aside"
            )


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


class Verification:
    """What the parts share: the release's names, the failures found, and dist/'s files, each
    unpacked once, when a part first asks for it."""

    def __init__(self, options):
        self.options = options
        self.dist = Path(options.dist).resolve()
        self.keyring = Path(options.keyring) if options.keyring else None
        if not (self.keyring or options.unsigned) and (ROOT / "KEYS").exists():
            self.keyring = ROOT / "KEYS"
        if not self.dist.is_dir():
            raise Stop(f"{self.dist} is no folder: verify the folder of the release's files")
        if options.version:
            self.epoch, self.version = options.epoch, options.version
        else:
            self.epoch = epoch()
            os.environ["SOURCE_DATE_EPOCH"] = str(self.epoch)
            self.version, _ = version(ROOT, self.epoch)
        self.previous = None  # the release that --previous names, once vetted (Previous)
        # The packages of each machine; self.deb is this machine's .deb.
        self.packages_of = packages(self.version)
        self.this_machine = first_line("uname", "-m")
        self.deb = self.packages_of[self.this_machine][0]
        self.failures = []
        self.signer = None  # the check of SHA256SUMS.asc (signature.Checked) where it is good
        self.part = ""
        self.missing = set()
        self.scratch = Path(tempfile.mkdtemp(prefix="reports-verify-"))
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
        """dist/<name>; where it is missing, a failure of the part that reads it, and None."""
        path = self.dist / name
        if path.exists():
            return path
        if (self.part, name) not in self.missing:
            self.missing.add((self.part, name))
            self.fail(f"dist/ has no {name}, which the part {self.part} reads")
        return None

    @functools.cache
    def unpacked(self, name):
        """dist/<name> unpacked, once, into a folder of its own, or None where it is missing."""
        path = self.file(name)
        if path is None:
            return None
        folder = self.scratch / "unpacked" / name
        unpack(path, folder)
        return folder

    @functools.cached_property
    def maintainer(self):
        """The maintainer that the source archive carries, whom the packages name (the
        placeholder where it carries none, which the part listing fails)."""
        source = self.dist / f"{self.top('source')}.tar.gz"
        named = carried(source, ".release-maintainer") if source.is_file() else ""
        return named or facts()["placeholder"]

    @functools.cached_property
    def commit(self):
        """The commit's files, which the release is made of."""
        folder = self.scratch / "commit"
        commit_files(ROOT, folder)
        return folder

    def top(self, kind, machine=""):
        return {
            "linux": f"reports-{self.version}-linux-{machine}",
            "windows": f"reports-{self.version}-windows-{machine}",
            "source": f"reports-{self.version}",
        }[kind]

    def folder(self, name, *inside):
        """The folder <inside> of dist/<name> unpacked, or None where either is missing."""
        unpacked = self.unpacked(name)
        if unpacked is None:
            return None
        path = unpacked.joinpath(*inside)
        if not path.is_dir():
            self.fail(f"{name} has no {'/'.join(inside)}/, which the part {self.part} reads")
            return None
        return path

    def run_parts(self):
        """Runs the chosen parts, stage by stage, each stage only where the ones before it
        found nothing."""
        chosen = set(self.options.parts) or {
            part.name for part in PARTS if part.name != "rebuild" or self.options.rebuild
        }
        unknown = chosen - {part.name for part in PARTS}
        if unknown:
            raise Stop(
                f"no part {listed(sorted(unknown))}: the parts are"
                f" {listed(part.name for part in PARTS)}"
            )
        runs = any(part.stage == "run" and part.name in chosen for part in PARTS)
        for stage in ("trust", "read", "run"):
            for part in PARTS:
                if part.stage == stage and (
                    stage == "trust" or part.name in chosen or (stage == "read" and runs)
                ):
                    self.part = part.name
                    part.check(self)
            if self.failures and stage in STAGES:
                say(f"nothing more is checked, and nothing of dist/ ran: {STAGES[stage]} failed")
                return

    def __call__(self):
        os.environ["TZ"] = "UTC"
        os.environ["LC_ALL"] = "C.UTF-8"
        os.environ.pop("CMAKE_GENERATOR", None)
        try:
            self.run_parts()
        finally:
            shutil.rmtree(self.scratch, ignore_errors=True)
        return self.failures


@dataclass(frozen=True)
class Previous:
    """A release made before this one, which this one's packages upgrade: its version, and its
    repositories' folder, unpacked once its signature, its sums and its repositories passed."""

    version: str
    repository: Path
    keyring: Path | None = None  # the keyring that its signature was checked by, if any


def earlier(folder, scratch, **options):
    """The release of <folder>, made before this one, as --previous names it: a Previous, its
    repositories unpacked into <scratch>, once its signature and its sums are good, by the
    keys and the policy of this release's (<options>, those of Options), and its repositories
    hold its packages, as this release's must; raises Stop naming each failure. Its version
    and its time are those that its source archive names, in the sums."""
    folder = Path(folder).resolve()
    sums = folder / "SHA256SUMS"
    named = re.search(r"^[0-9a-f]{64}  reports_(.+)\.orig\.tar\.gz$", read(sums), re.MULTILINE)
    if not named:
        raise Stop(
            f"--previous {folder} is no release: its SHA256SUMS names no source package"
            " (reports_V.orig.tar.gz)"
        )
    name = named[1]
    seconds = carried(folder / f"reports-{name}.tar.gz", ".source-date-epoch")
    verification = Verification(
        Options(
            folder,
            **options,
            parts=("repository",),
            version=name,
            epoch=int(seconds) if seconds.isdigit() else 0,
        )
    )
    failures = verification()
    if failures:
        raise Stop(
            f"--previous {folder} is not a release to upgrade from:\n  " + "\n  ".join(failures)
        )
    current, _ = version(ROOT, epoch())
    if run("dpkg", "--compare-versions", name, "lt", current, check=False).returncode != 0:
        raise Stop(f"--previous {folder} holds {name}, which is not older than {current}")
    unpack(folder / f"{repository_top(name)}.tar.gz", scratch)
    return Previous(name, scratch / repository_top(name), options.get("keyring"))


def read(path):
    """The text of <path>, "" where there is none."""
    return path.read_text(encoding="utf-8") if path.is_file() else ""


def check(dist, **options):
    """The failures that verify finds in <dist>, [] where it finds none, with <options>, those
    of Options."""
    return Verification(Options(Path(dist), **options))()


def vet(dist, **options):
    """The failures of <dist>'s signature, sums and every part that only reads it: what must
    pass before anything that it carries runs; <options> as Options's, but its parts."""
    return check(dist, parts=tuple(part.name for part in PARTS if part.stage == "read"), **options)


def main(dist, **options):
    """Verifies <dist>, with <options>, those of Options, and exits with the failures where
    there are any."""
    verification = Verification(Options(Path(dist), **options))
    parts, unsigned = verification.options.parts, verification.options.unsigned
    failures = verification()
    if failures:
        faults = "\n  ".join(failures)
        raise SystemExit(
            f"dist/ is not as the release makes it ({len(failures)} failures):\n  {faults}"
        )
    how = ", unsigned" if unsigned else ""
    if parts:
        say(
            f"verified{how}: the parts {listed(parts)} of the release"
            f" {verification.version} pass"
        )
    else:
        say(
            f"verified{how}: dist/ holds the release {verification.version} as it must,"
            " and every shipped program passes every case"
        )
