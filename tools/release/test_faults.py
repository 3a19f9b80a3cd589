# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults that need no real release, each planted and named: python3 -m unittest discover
-s tools/release

The listing's and the signature's faults are planted in a made-up dist/ of every release file,
a few bytes each, whose source archive carries the time stamp and the version (the cases of
the signature's policy are test_signature.py's); make's and boot's refusals in throw-away
clones of the repository, all at once, as each takes a second."""

import contextlib
import io
import re
import shutil
import subprocess
import tarfile
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import signature
import test_signature
import verify
from common import ROOT, epoch, facts, machines, release_files, version
from faults import (
    VETTED_BOOT,
    Case,
    Key,
    Planted,
    Refusal,
    environment,
    run_case,
    run_refusal,
)

SUMS = ("sums",)  # which run with the signature, and before every other part
LISTING = ("listing",)
SIGNATURE = ("signature",)
DASHES = " (SHA256SUMS.asc is where the release is signed)"
SOURCE = "reports-V.tar.gz"
BILL = "reports-V.spdx.json"


def nothing(_):
    """No plant: the clone's commit, or the dist/, as it is."""


def changed(file, data="changed\n"):
    """A plant: <file> with other bytes, its sum left as it was."""

    def plant(p):
        p.write(file, data)
        p.values["file"] = p.path(file).name

    return plant


def unlisted(p):
    name = p.path(BILL).name
    lines = p.path("SHA256SUMS").read_text().splitlines(keepends=True)
    p.write("SHA256SUMS", "".join(line for line in lines if not line.endswith(f"  {name}\n")))
    p.sign()
    p.values["file"] = name


def missing(p):
    p.remove(BILL)  # SHA256SUMS as it was, and signed
    p.values["file"] = p.path(BILL).name


def lacking(p):
    p.remove("reports_V-1_amd64.deb")
    p.seal()
    p.values["file"] = p.path("reports_V-1_amd64.deb").name


def beside(p):
    p.write("reports-V-audit.tar.gz", "audit\n")
    p.seal()
    p.values["file"] = p.path("reports-V-audit.tar.gz").name


def not_a_sum(p):
    p.write("SHA256SUMS", p.path("SHA256SUMS").read_text() + "reports.tar.gz\n")
    p.sign()
    p.values["line"] = "reports.tar.gz"


def carried_time(p):
    def edit(entries):
        for entry in entries:
            if entry.info.name.endswith("/.source-date-epoch"):
                entry.data = b"0\n"

    p.tar(SOURCE, edit)
    p.seal()
    p.values.update(file=p.path(SOURCE).name, seconds=p.seconds)


def tampered_sums(p):
    p.write("SHA256SUMS", p.path("SHA256SUMS").read_text() + f"{'1' * 64}  other\n")


def rewritten_sums(p):
    p.write(BILL, "the bill, with an audit\n")
    p.sums()  # not signed again: the key is the release's


def other_key(p):
    other = Key(p.scratch / "other", "other")
    p.remove(signature.NAME)
    other.sign(p.path("SHA256SUMS"), p.seconds)
    other.close()
    p.values["key"] = other.fingerprint[-16:]


def unsigned(p):
    p.remove(signature.NAME)


def not_a_signature(p):
    p.write(signature.NAME, "-----BEGIN PGP SIGNATURE-----\n\nbm90aGluZw==\n")


def newer_key(p):
    """A key made after the commit, which cannot sign at the commit's time (the release signs
    with it once it was made, signature.signing_time)."""
    newer = Key(p.scratch / "newer", "newer", made="20991231T000000")
    p.values["key"] = newer.fingerprint
    try:
        newer.sign(p.path("SHA256SUMS"), p.seconds)
    finally:
        newer.close()


def unsignable_rpm(p):
    """The made-up dist/'s RPM, a line of text, which rpmsign takes for no RPM."""
    rpm = p.path(f"reports-V-1.{machines()[next(iter(machines()))]['rpm']}.rpm")
    p.values.update(file=rpm.name, key=p.key.fingerprint)
    with environment(GNUPGHOME=p.key.home):
        signature.rpmsign(rpm, p.key.fingerprint, p.seconds)


def no_public_key(p):
    signature.public_key("0" * 40, p.scratch / "exported.gpg")


def no_folder(p):
    shutil.rmtree(p.dist)
    p.dist.write_text("a file\n")
    p.values["dist"] = p.dist.resolve()


def without_source(p):
    p.remove(SOURCE)
    p.seal()
    p.values["file"] = p.path(SOURCE).name


CASES = [
    Case(
        name="a dist/ that is no folder",
        parts=LISTING,
        plant=no_folder,
        messages=("{dist} is no folder: verify the folder of the release's files",),
    ),
    Case(
        name="a part that is none",
        parts=("signing",),
        plant=nothing,
        messages=(
            "no part signing: the parts are signature, sums, listing, signatures, archives,"
            " linux, packages, repository, debian, contents, sbom, record, previous, installs,"
            " clients, cases, source, rebuild",
        ),
    ),
    Case(
        name="a file that a part reads, missing",
        parts=LISTING,
        plant=without_source,
        messages=(
            "dist/, as the release makes it: lacks [{file}], and has beside []" + DASHES,
            "dist/ has no {file}, which the part listing reads",
        ),
    ),
    Case(
        name="a sum that is wrong",
        parts=SUMS,
        plant=changed(BILL),
        messages=("SHA256SUMS: the sum of {file} is wrong",),
    ),
    Case(
        name="a file that SHA256SUMS does not list",
        parts=SUMS,
        plant=unlisted,
        messages=(
            "SHA256SUMS, beside every other file of dist/: lacks [{file}], and has beside []",
        ),
    ),
    Case(
        name="a listed file missing",
        parts=SUMS,
        plant=missing,
        messages=(
            "SHA256SUMS, beside every other file of dist/: lacks [], and has beside [{file}]",
        ),
    ),
    Case(
        name="a release file lacking",
        parts=LISTING,
        plant=lacking,
        messages=("dist/, as the release makes it: lacks [{file}], and has beside []" + DASHES,),
    ),
    Case(
        name="a file beside the release's",
        parts=LISTING,
        plant=beside,
        messages=("dist/, as the release makes it: lacks [], and has beside [{file}]" + DASHES,),
    ),
    Case(
        name="a line that is not a sum",
        parts=SUMS,
        plant=not_a_sum,
        messages=("SHA256SUMS: not a sum: {line}",),
    ),
    Case(
        name="the source archive's time stamp",
        parts=LISTING,
        plant=carried_time,
        messages=("{file} carries in .source-date-epoch [0], not {seconds}",),
    ),
    Case(
        name="the sums changed after they were signed",
        parts=SIGNATURE,
        plant=tampered_sums,
        messages=(
            "SHA256SUMS.asc is a bad signature of SHA256SUMS by the key {key}: SHA256SUMS or"
            " the signature has changed since it was signed",
            "SHA256SUMS, beside every other file of dist/: lacks [], and has beside [other]",
        ),
    ),
    Case(
        name="a changed file with its sum rewritten",
        parts=(*LISTING, *SIGNATURE),
        plant=rewritten_sums,
        messages=(
            "SHA256SUMS.asc is a bad signature of SHA256SUMS by the key {key}: SHA256SUMS or"
            " the signature has changed since it was signed",
        ),
    ),
    Case(
        name="signed by another key",
        parts=SIGNATURE,
        plant=other_key,
        messages=(
            "SHA256SUMS.asc is signed by the key {key}, which {keyring} lacks (a key that has"
            " left KEYS signs no release any more: RELEASING.md)",
        ),
    ),
    Case(
        name="no signature",
        parts=SIGNATURE,
        plant=unsigned,
        messages=(
            "dist/ has no SHA256SUMS.asc, the signature of SHA256SUMS, which {keyring} is to check",
        ),
    ),
    Case(
        name="a signature that is none",
        parts=SIGNATURE,
        plant=not_a_signature,
        messages=("gpgv finds no good signature in SHA256SUMS.asc (status 2):\n{errors}",),
    ),
    Case(
        name="a signature dated before its key was made",
        parts=SIGNATURE,
        plant=newer_key,
        messages=(
            "gpg cannot sign SHA256SUMS with the key {key} at {seconds}:\n{errors}The signature"
            " is dated as every file is, or once the key was made, so that it is the same from"
            " every clone: the key must be one of gpg's secret keys.",
        ),
    ),
    Case(
        name="an RPM that rpmsign cannot sign",
        parts=SIGNATURE,
        plant=unsignable_rpm,
        messages=("rpmsign cannot sign {file} with the key {key}:\n{errors}",),
    ),
    Case(
        name="a public key that gpg lacks",
        parts=SIGNATURE,
        plant=no_public_key,
        messages=(f"gpg has no public key {'0' * 40}",),
    ),
]
CASES += test_signature.CASES


def uncommitted(clone):
    clone.edit("LICENSE", lambda text: text + "and more\n")


def released_section(clone):
    clone.edit(
        "CHANGELOG.md",
        lambda text: re.sub(r"(## \[1\.0\.0\] - [0-9-]+\n)", r"\1\nA word more.\n", text),
    )
    clone.commit("A word more in a released section")
    clone.values["version"] = "1.0.0"


def without_unreleased(text):
    """CHANGELOG.md with its Unreleased section empty."""
    return re.sub(r"(## \[Unreleased\]\n).*?(?=^## \[)", r"\1\n", text, flags=re.M | re.S)


def released_again(clone):
    """A commit tagged v1.0.0, whose tree is not that of the commit that dated [1.0.0]."""
    clone.edit("CHANGELOG.md", without_unreleased)
    clone.commit("Nothing unreleased")
    clone.git("tag", "v1.0.0")
    clone.values["dated"] = clone.git("log", "--format=%H", "--", "CHANGELOG.md").split()[-1][:12]


def untagged(clone):
    clone.edit("CHANGELOG.md", without_unreleased)
    clone.commit("Nothing unreleased")


def new_version(clone, *, dated):
    clone.edit("cmake/version.cmake", lambda text: text.replace("VERSION 1.0.0)", "VERSION 1.1.0)"))
    if dated:
        heading = "## [Unreleased]\n\n## [1.1.0] - 2027-01-03\n"
        clone.edit("CHANGELOG.md", lambda text: text.replace("## [Unreleased]\n", heading, 1))
    else:
        clone.edit("CHANGELOG.md", without_unreleased)
    clone.commit("Version 1.1.0")
    clone.git("tag", "v1.1.0")


def absent_tool(clone):
    clone.edit("tools/packages.txt", lambda text: text + "reports-absent-tool         release\n")
    clone.commit("A tool that no Debian has")


def empty_dist(clone):
    (clone.path / "empty").mkdir()
    clone.values["dist"] = clone.path / "empty"


def short_machine(clone):
    (clone.path / "empty").mkdir()
    clone.edit("cmake/machines.txt", lambda text: text + "sparc64\n")
    clone.commit("A machine of one column")
    clone.values["path"] = clone.path / "cmake" / "machines.txt"


def no_git(clone):
    empty_dist(clone)
    shutil.rmtree(clone.path / ".git")


SNAPSHOT = ("make", "--snapshot")
NO_KEY = "0" * 40
NOT_RELEASED = (
    "this tree is not the release of 1.0.0: {why}. Release it as RELEASING.md says, or make a"
    " snapshot of it, {name}, with --snapshot."
)
REFUSALS = [
    Refusal(
        name="a tree with uncommitted changes",
        plant=uncommitted,
        arguments=SNAPSHOT,
        message="a release is made from a commit, but these tracked files have changes that are"
        " not committed:\n M LICENSE\nCommit them, or stash them.",
    ),
    Refusal(
        name="a changed released section of CHANGELOG.md",
        plant=released_section,
        arguments=SNAPSHOT,
        message="a released version's section never changes, but CHANGELOG.md's [1.0.0] is not"
        " as {commit} dated it: write the change under [Unreleased]",
    ),
    Refusal(
        name="a snapshot made as a release",
        plant=nothing,
        arguments=("make",),
        message=NOT_RELEASED.replace("{why}", "CHANGELOG.md has {count} unreleased changes"),
    ),
    Refusal(
        name="a version released twice",
        plant=released_again,
        arguments=("make",),
        message=NOT_RELEASED.replace(
            "{why}", "its tree is not that of {dated}, which dated [1.0.0]"
        ),
    ),
    Refusal(
        name="a release whose commit is not tagged",
        plant=untagged,
        arguments=("make",),
        message=NOT_RELEASED.replace("{why}", "its commit is not tagged v1.0.0"),
    ),
    Refusal(
        name="a release of a version that no section dates",
        plant=lambda clone: new_version(clone, dated=False),
        arguments=("make",),
        message=NOT_RELEASED.replace("1.0.0", "1.1.0").replace(
            "{why}", "no commit dated [1.1.0] in CHANGELOG.md"
        ),
    ),
    Refusal(
        name="a release without a key",
        plant=lambda clone: new_version(clone, dated=True),
        arguments=("make",),
        message="a release is signed: name the key to sign 1.1.0 with, --signing-key FINGERPRINT"
        " (RELEASING.md tells how to make one)",
    ),
    Refusal(
        name="a release without a maintainer",
        plant=lambda clone: new_version(clone, dated=True),
        arguments=("make", "--unsigned"),
        message='a release names its maintainer: name who maintains 1.1.0, --maintainer "Name'
        ' <address>", as the packages name them, not the placeholder (RELEASING.md)',
    ),
    Refusal(
        name="signatures taken from no release",
        plant=nothing,
        arguments=(*SNAPSHOT, "--signatures-from=dist"),
        message="--signatures-from dist names no release to take signatures from: a folder"
        " with its SHA256SUMS, and not dist/, which the release makes anew",
    ),
    Refusal(
        name="two ways of signing",
        plant=nothing,
        arguments=(*SNAPSHOT, "--unsigned", "--signatures-from=dist"),
        message="--signing-key, --unsigned and --signatures-from each say how the release is"
        " signed: give one of them",
    ),
    Refusal(
        name="a maintainer without an address",
        plant=nothing,
        arguments=(*SNAPSHOT, "--maintainer=nobody"),
        message="the maintainer nobody is no maintainer: Name <address>, as Debian names one",
    ),
    Refusal(
        name="a key that gpg lacks",
        plant=nothing,
        arguments=(*SNAPSHOT, f"--signing-key={NO_KEY}"),
        message=f"gpg has no secret key {NO_KEY} to sign with (gpg --list-secret-keys lists them)",
    ),
    Refusal(
        name="a tool that is not installed",
        plant=absent_tool,
        arguments=SNAPSHOT,
        message="the release needs these Debian packages, which are not installed:"
        ' reports-absent-tool (the release line of README.md\'s "Building from source" names'
        " them all)",
    ),
    Refusal(
        name="nothing to boot",
        plant=empty_dist,
        program=VETTED_BOOT,
        arguments=("boot", "empty"),
        message="{dist} holds no Linux archive of {name}, the release of this commit: nothing to"
        " boot",
    ),
    Refusal(
        name="a time stamp that is not a number",
        plant=empty_dist,
        arguments=("boot", "empty"),
        environment=(("SOURCE_DATE_EPOCH", "soon"),),
        message="SOURCE_DATE_EPOCH 'soon' is not a number of seconds",
    ),
    Refusal(
        name="no time stamp",
        plant=no_git,
        arguments=("boot", "empty"),
        message="no SOURCE_DATE_EPOCH: not a git clone, nor a source archive",
    ),
    Refusal(
        name="a machine table's line without its columns",
        plant=short_machine,
        arguments=("boot", "empty"),
        message="{path}:{number}: the line [sparc64] has no column uname",
    ),
]


def fixture(folder, name, seconds, key):
    """A dist/ of every file of the release <name>, a line each; the source archive carries
    the time stamp, the version and the placeholder maintainer; SHA256SUMS is signed by
    <key>."""
    dist = Path(folder) / "dist"
    stage = Path(folder) / "stage" / f"reports-{name}"
    stage.mkdir(parents=True)
    (stage / ".source-date-epoch").write_text(f"{seconds}\n")
    (stage / ".release-version").write_text(f"{name}\n")
    (stage / ".release-maintainer").write_text(f"{facts()['placeholder']}\n")
    dist.mkdir()
    for file in release_files(name):
        if file not in ("SHA256SUMS", signature.NAME):
            (dist / file).write_text(f"{file}\n")
    (dist / f"reports-{name}.spdx.json").write_text('{"spdxVersion": "SPDX-2.3"}\n')
    with tarfile.open(dist / f"reports-{name}.tar.gz", "w:gz") as archive:
        archive.add(stage, stage.name)
    planted = Planted(dist, folder, version=name, seconds=seconds, key=key)
    planted.sums()
    key.sign(dist / "SHA256SUMS", seconds)
    return dist


class Faults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="reports-faults-"))
        cls.seconds = epoch()
        cls.name, _ = version(ROOT, cls.seconds)
        facts()  # once, before the threads
        cls.key = Key(cls.scratch / "key")
        cls.dist = fixture(cls.scratch / "fixture", cls.name, cls.seconds, cls.key)
        test_signature.SIGNERS.folder = cls.scratch / "signers"

    @classmethod
    def tearDownClass(cls):
        cls.key.close()
        test_signature.SIGNERS.close()
        shutil.rmtree(cls.scratch)

    def test_the_fixture_passes(self):
        """The made-up dist/ passes the parts that the cases plant in, so that each case's
        messages are its fault's alone."""
        case = Case(name="none", parts=(*LISTING, *SIGNATURE), plant=nothing, messages=())
        self.assertEqual(self.planted(case), [])

    def planted(self, case):
        folder = Path(tempfile.mkdtemp(dir=self.scratch))
        with environment(GNUPGHOME=self.key.home):
            problems = run_case(
                case,
                self.dist,
                folder,
                version=self.name,
                seconds=self.seconds,
                key=self.key,
            )
        return problems

    def test_cases(self):
        for case in CASES:
            with self.subTest(case.name):
                self.assertEqual(self.planted(case), [])

    def test_the_last_lines(self):
        """What verify says of the signature, and last: the primary key that signed, the pin,
        and a release unverified, or verified unsigned, without a keyring."""
        key = self.key.fingerprint
        verified = f"-- verified: the parts listing of the release {self.name} pass"
        table = [
            ({"keyring": self.key.keyring}, [f"by the key {key}", verified]),
            (
                {"keyring": self.key.keyring, "fingerprint": key.lower()},
                [f"by the key {key}, as --fingerprint pins it", verified],
            ),
            (
                {"unsigned": True},
                [
                    "-- checked no signature: --unsigned, as dist/ is meant to be"
                    " (SHA256SUMS.asc is there, unchecked)",
                    verified.replace("verified:", "verified, unsigned:"),
                ],
            ),
            (
                {},
                [
                    "dist/ is not as the release makes it (1 failures):",
                    "  checked no signature: no --keyring names the release's public key, and the"
                    " repository has no KEYS (SHA256SUMS.asc is there), so the release is"
                    " unverified (--unsigned, where it is meant to be unsigned)",
                ],
            ),
        ]
        for arguments, lines in table:
            with self.subTest(arguments), environment(GNUPGHOME=self.key.home):
                said = io.StringIO()
                try:
                    with contextlib.redirect_stdout(said):
                        verify.main(self.dist, parts=LISTING, **arguments)
                    ended = said.getvalue().splitlines()[-2:]
                except SystemExit as exit:
                    ended = str(exit).splitlines()[:1] + str(exit).splitlines()[-1:]
                good = "-- SHA256SUMS.asc: a good signature of SHA256SUMS "
                self.assertEqual([line.removeprefix(good) for line in ended], lines)

    def test_refusals(self):
        """Each in a clone of its own, all at once."""
        home = self.scratch / "empty-gnupg"
        home.mkdir(mode=0o700)

        def refused(refusal):
            folder = Path(tempfile.mkdtemp(dir=self.scratch))
            return run_refusal(refusal, folder, gnupg=home)

        with ThreadPoolExecutor(len(REFUSALS)) as pool:
            found = list(pool.map(refused, REFUSALS))
        subprocess.run(
            ["gpgconf", "--kill", "gpg-agent"], env={"GNUPGHOME": str(home)}, check=False
        )
        for refusal, problems in zip(REFUSALS, found):
            with self.subTest(refusal.name):
                self.assertEqual(problems, [])


if __name__ == "__main__":
    unittest.main()
