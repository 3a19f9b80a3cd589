# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The release tooling's own refusals, and the faults that the parts which run what dist/
carries name, each planted where no real release is needed: python3 -m unittest test_refusals

Each case calls the function that names its fault, as the tooling calls it, on an input that
it plants: a link map, a copyright file, a folder of made-up programs, a source archive of a
few files in test_faults.py's made-up dist/, a "rebuilt" copy of that dist/. A tool that would
reach Debian's archive, mmdebstrap, is a script of the case's own, which stands for the one
whose run fails, or builds what the case plants. The cases run one after the other, as some
set the environment or a module's setting for their call, and their output goes to a file."""

import contextlib
import dataclasses
import gzip
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
from pathlib import Path
from typing import Callable
from unittest import mock

import boot
import check_clients
import check_packages
import check_runs
import components
import debian
import make
import sbom
import verify
import common
from common import ROOT, Stop, epoch, facts, first_line, version
from faults import Key, Planted, environment, link_copy, mismatches
from test_faults import fixture

SOURCE = "reports-V.tar.gz"
BILL = "reports-V.spdx.json"
# A source file's header, as reuse reads it: split, so that reuse does not take it for this
# file's own.
MIT = "# SPDX" "-FileCopyrightText: 2026 The reports authors\n# SPDX" "-License-Identifier: MIT\n"


@dataclasses.dataclass(frozen=True, kw_only=True)
class Call:
    """A function of the release tooling that <call> calls on what it plants, and the messages
    with which it must fail or stop: every one, and no other."""

    name: str
    call: Callable[["Scene"], None]
    messages: tuple[str, ...]


class Scene:
    """What a case plants in: a folder of its own, a copy of the made-up dist/ (through hard
    links), the verification of it that a part's function is given, and the values of the
    messages' placeholders."""

    def __init__(self, folder, dist, *, name, seconds, key):
        self.folder = Path(folder)
        self.planted = Planted(
            link_copy(dist, self.folder / "dist"),
            self.folder,
            version=name,
            seconds=seconds,
            key=key,
        )
        self.values = {}
        self.verification = None

    def verify(self, part):
        """The verification of the copy of dist/, as it is now, at the part <part>."""
        self.verification = verify.Verification(verify.Options(self.planted.dist))
        self.verification.part = part
        return self.verification

    def failures(self):
        return self.verification.failures if self.verification else []

    def close(self):
        if self.verification:
            shutil.rmtree(self.verification.scratch, ignore_errors=True)


@contextlib.contextmanager
def quiet(log):
    """The process's output, and its commands', into the file <log> for the block."""
    sys.stdout.flush()
    sys.stderr.flush()
    saved = [os.dup(1), os.dup(2)]
    with open(log, "w", encoding="utf-8") as file:
        os.dup2(file.fileno(), 1)
        os.dup2(file.fileno(), 2)
        try:
            with contextlib.redirect_stdout(file):
                yield
        finally:
            sys.stdout.flush()
            for descriptor, kept in zip((1, 2), saved):
                os.dup2(kept, descriptor)
                os.close(kept)


# mmdebstrap as it runs here: where its last argument is a tarball, a root that it makes of
# nothing; where the case sets REPORTS_PLANTED, a build that gives that .deb, into the folder of
# its sync-out hook; else a run that fails, as on a machine that cannot reach the archive.
MMDEBSTRAP = """#!/bin/sh
for last in "$@"; do :; done
out=
for argument in "$@"; do
    case $argument in
        --customize-hook=sync-out\\ *) out=${argument##* } ;;
    esac
done
case $last in
    *.tar) tar -cf "$last" -T /dev/null && exit 0 ;;
esac
if [ -n "${REPORTS_PLANTED:-}" ] && [ -n "$out" ]; then
    mkdir -p "$out/source/obj-planted" && : >"$out/source/obj-planted/CTestTestfile.cmake" &&
        cp "$REPORTS_PLANTED" "$out/$REPORTS_DEB" && exit 0
fi
echo "dpkg-buildpackage: error: debian/rules build subprocess returned exit status 2"
exit 1
"""


@contextlib.contextmanager
def stand_in(scene, **settings):
    """mmdebstrap, MMDEBSTRAP, first on PATH, and the roots that it makes in the case's folder,
    with the environment <settings>, for the block."""
    tools = scene.folder / "tools"
    tools.mkdir(exist_ok=True)
    (tools / "mmdebstrap").write_text(MMDEBSTRAP)
    (tools / "mmdebstrap").chmod(0o755)
    path = f"{tools}:{os.environ['PATH']}"
    seconds = scene.planted.seconds
    with environment(PATH=path, SOURCE_DATE_EPOCH=seconds, **settings):
        with mock.patch.object(debian, "BUILD_ROOTS", scene.folder / "roots"):
            with mock.patch.object(debian, "can_make_roots", lambda: True):
                yield


def link_map(scene, *lines):
    """A link map that names <lines>, as ld writes one beside a program."""
    path = scene.folder / "credit.map"
    path.write_text("Archive member included to satisfy reference by file (symbol)\n\n")
    with open(path, "a", encoding="utf-8") as file:
        file.write("".join(f"{line}\n" for line in lines))
    return path


def libstdcxx(scene):
    """A link that took a member of libstdc++, a package that the table names no licence of."""
    archive = os.path.realpath(first_line("g++", "-print-file-name=libstdc++.a"))
    scene.values["object"] = f"{archive}(eh_alloc.o)"
    components.linked([link_map(scene, f"{archive}(eh_alloc.o)")])


def unowned(scene):
    """A link that loaded a start file of no package's: one built here."""
    start = scene.folder / "lib" / "crt9.o"
    start.parent.mkdir()
    start.write_bytes(b"\x7fELF")
    scene.values["file"] = start
    components.linked([link_map(scene, f"LOAD {start}")])


def plain_copyright(scene):
    notice = scene.folder / "copyright"
    notice.write_text("Copyright 2026 The audit authors\n\nAll rights reserved.\n")
    components.declared("audit", notice)


def textless(scene):
    """A DEP-5 copyright file whose Files paragraph names a licence that it gives no text of."""
    notice = scene.folder / "copyright"
    notice.write_text(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: audit\n\nFiles: *\nCopyright: 2026 The audit authors\nLicense: Nonesuch\n"
    )
    components.licence_text("LicenseRef-audit-Nonesuch", [notice])


def unindexed(scene):
    """A package of a version that the suite serves no longer, on a machine whose apt index
    does not have it and whose mmdebstrap cannot reach the archive."""
    with stand_in(scene):
        debian.sums([("libc6", "0.0-0", first_line("dpkg", "--print-architecture"))])
    scene.values["suite"] = debian.codename()


def no_spdx_list(scene):
    with mock.patch.object(sbom, "LICENCES", scene.folder / "licenses.json"):
        sbom.licence_list()


def deb(scene, name, text):
    """A .deb of the name <name> in the case's folder, whose one file holds <text>."""
    tree = scene.folder / f"{name}-tree"
    (tree / "DEBIAN").mkdir(parents=True)
    (tree / "DEBIAN" / "control").write_text(
        "Package: reports\nVersion: 1.0.0-1\nArchitecture: all\n"
        "Maintainer: reports <a@example.org>\nDescription: the reports\n"
    )
    doc = tree / "usr" / "share" / "doc" / "reports"
    doc.mkdir(parents=True)
    (doc / "README").write_text(text)
    subprocess.run(["dpkg-deb", "--root-owner-group", "-b", tree, scene.folder / name], check=True)
    return scene.folder / name


def source_package(scene):
    """The names of a source package's files, in the case's folder: its .dsc, which the bare
    root's Build-Depends come from, and its tarballs."""
    names = ["reports_1.0.0-1.dsc", "reports_1.0.0-1.debian.tar.xz", "reports_1.0.0.orig.tar.gz"]
    (scene.folder / names[0]).write_text(
        "Source: reports\nBuild-Depends: debhelper-compat (= 13)\nTestsuite-Triggers: cmake\n"
    )
    for name in names[1:]:
        (scene.folder / name).write_text(f"{name}\n")
    return names


def bare_fails(scene):
    files = source_package(scene)
    deb(scene, "reports_1.0.0-1_all.deb", "the reports\n")
    with stand_in(scene):
        debian.bare_build(scene.folder, [*files, "reports_1.0.0-1_all.deb"])


def other_suite_fails(scene):
    files = source_package(scene)
    deb(scene, "reports_1.0.0-1_all.deb", "the reports\n")
    (scene.folder / "reports_1.0.0-1_multi.changes").write_text("Source: reports\n")
    with stand_in(scene):
        debian.checked_in(
            "trixie",
            scene.folder,
            ["reports_1.0.0-1_multi.changes", files[0], "reports_1.0.0-1_all.deb"],
        )


def piuparts_fails(scene):
    """A .deb whose purge leaves a file behind, as piuparts says of it, in a root that the
    stand-in mmdebstrap makes."""
    package = deb(scene, "reports_1.0.0-1_all.deb", "the reports\n")
    with stand_in(scene):
        piuparts = scene.folder / "tools" / "piuparts"
        piuparts.write_text(
            "#!/bin/sh\necho '0m5.1s ERROR: FAIL: Package purging left files on system:'\n"
            "echo '  /etc/reports.conf\t not owned'\nexit 1\n"
        )
        piuparts.chmod(0o755)
        debian.piuparts(scene.folder, package)


def bare_differs(scene):
    """The .deb of the bare root, of another README, beside the one built here, by a build
    and an autopkgtest whose tests are held elsewhere (ran)."""
    files = source_package(scene)
    native = make.Built("reports_1.0.0-1_all.deb", scene.folder)
    deb(scene, native.file, "the reports\n")
    other = deb(scene, "other.deb", "the reports, and more\n")
    with stand_in(scene, REPORTS_PLANTED=other):
        with mock.patch.object(debian, "tests_held", lambda *_: None):
            make.rebuilt_bare(native, files, scene.folder)
    scene.values["deb"] = native.file


def linted(scene):
    """An .rpm whose summary ends with a dot, which rpmlint warns of, as make lints it."""
    spec = scene.folder / "linted.spec"
    spec.write_text(
        "Name: linted\nVersion: 1\nRelease: 1\nSummary: A package.\nLicense: MIT\n"
        "BuildArch: noarch\n%description\nA package of nothing.\n%files\n"
    )
    topdir = scene.folder / "rpmbuild"
    quiet_run = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
    subprocess.run(["rpmbuild", "-bb", f"--define=_topdir {topdir}", spec], **quiet_run)
    (package,) = (topdir / "RPMS").rglob("*.rpm")
    scene.values["file"] = package.name
    make.clean(package.name, make.rpmlint(package))


def unverified(scene):
    """A dist/ one of whose files is not as SHA256SUMS sums it."""
    scene.planted.write(BILL, "the bill, with an audit\n")
    scene.values.update(dist=scene.planted.dist.resolve(), file=scene.planted.path(BILL).name)
    boot.boot(scene.planted.dist, 60)


CASES = [
    Call(
        name="an .rpm in which rpmlint finds something",
        call=linted,
        messages=("rpmlint finds this in {file} and its source package:\n{findings}",),
    ),
    Call(
        name="a link that takes a part of a package of no licence",
        call=libstdcxx,
        messages=(
            "{object}, of the package {package}, is linked into a program, but"
            " cmake/components.txt names no licence for it: add a line 'linked'",
        ),
    ),
    Call(
        name="a link that loads a file of no package",
        call=unowned,
        messages=(
            "no package, or no copyright file of one, owns {file}, which is linked into a"
            " program",
        ),
    ),
    Call(
        name="a copyright file that is not machine-readable",
        call=plain_copyright,
        messages=(
            "the copyright file of audit is not machine-readable, and cmake/components.txt has"
            " no line 'declared' for it",
        ),
    ),
    Call(
        name="a licence of no text",
        call=textless,
        messages=(
            "LicenseRef-audit-Nonesuch has no text: no copyright file has its paragraph, nor"
            " cmake/components.txt a line 'text'",
        ),
    ),
    Call(
        name="a suite that distro-info does not know",
        call=lambda scene: debian.distro("nonesuch"),
        messages=("no Debian release number for 'nonesuch' (distro-info-data)",),
    ),
    Call(
        name="a package of a version that the suite no longer serves",
        call=unindexed,
        messages=(
            "apt's index of Debian {suite} has no package file of libc6 0.0-0 ({arch}), so the"
            " bill of materials can give no sum of it: upgrade it to the version that the suite"
            " serves",
        ),
    ),
    Call(
        name="no SPDX licence list",
        call=no_spdx_list,
        messages=("no SPDX licence list: install reuse, the Debian package",),
    ),
    Call(
        name="a source package that does not build in a bare root",
        call=bare_fails,
        messages=(
            "the source package does not build, or its autopkgtest fails, in a bare root"
            " ({root}):\ndpkg-buildpackage: error: debian/rules build subprocess returned exit"
            " status 2",
        ),
    ),
    Call(
        name="a .deb that piuparts fails",
        call=piuparts_fails,
        messages=(
            "piuparts fails on reports_1.0.0-1_all.deb:\n0m5.1s ERROR: FAIL: Package purging"
            " left files on system:\n  /etc/reports.conf\t not owned",
        ),
    ),
    Call(
        name="a package that fails in a root of another suite",
        call=other_suite_fails,
        messages=(
            "lintian, or the autopkgtest, fails in a root of trixie ({root}):\ndpkg-buildpackage:"
            " error: debian/rules build subprocess returned exit status 2",
        ),
    ),
    Call(
        name="a .deb of the bare root that is not the one built here",
        call=bare_differs,
        messages=(
            "{deb}, built in a bare root, is not as built here: usr/share/doc/reports/README"
            " (where this machine's packages are older than its suite's, upgrade them)",
        ),
    ),
    Call(
        name="a dist/ to boot that fails the verification",
        call=unverified,
        messages=(
            "{dist} is not booted, as it fails the verification:\n  {before}SHA256SUMS: the"
            " sum of {file} is wrong",
        ),
    ),
]


# The parts that run what dist/ carries, each on what the case plants, the parts before it
# left out: the part cases on a platform of its own, the part source on a source archive of a
# few files, and the comparison of the part rebuild with a "rebuilt" folder.
def programs(folder, text):
    """A folder of the shipped programs, each a script that prints <text>, whatever it is
    asked."""
    folder.mkdir(parents=True)
    for program in facts()["programs"]:
        script = folder / program
        script.write_text(f"#!/bin/sh\necho '{text}'\n")
        script.chmod(0o755)
    return folder


def windowless(scene):
    """A platform whose Windows machine cmake/windows.txt lacks."""
    folder = programs(scene.folder / "bin", "a report")
    check_runs.cases(
        scene.verify("cases"), chosen=[("windows-audit", {"DIR": folder, "WINDOWS": "audit"})]
    )


def man_of_another_summary(scene):
    """An installed package's man pages, the commit's, but for credit's English one, whose
    summary is another."""
    man = scene.folder / "man"
    for language in ["", *facts()["languages"]]:
        (man / language / "man1").mkdir(parents=True)
        for program in facts()["programs"]:
            text = (ROOT / "man" / language / f"{program}.1").read_text(encoding="utf-8")
            if program == "credit" and not language:
                text = re.sub(r"(?m)^credit \\- .*$", r"credit \\- an audit", text)
            page = man / language / "man1" / f"{program}.1.gz"
            page.write_bytes(gzip.compress(text.encode(), mtime=0))
    check_packages.man_pages(scene.verify("installs"), "reports_V-1_arm64.deb", man)


def no_such_platform(scene):
    """--platform naming a platform that dist/ has not."""
    folder = programs(scene.folder / "bin", "a report")
    verification = verify.Verification(verify.Options(scene.planted.dist, platforms=("vax",)))
    scene.verification = verification
    check_runs.cases(verification, chosen=[("deb", {"DIR": folder})])


def another_report(scene):
    folder = programs(scene.folder / "bin", "another report")
    check_runs.cases(scene.verify("cases"), chosen=[("deb", {"DIR": folder})])


# A source tree that passes reuse lint: the time stamp and the version, which carry no comment,
# licensed in .reuse/dep5.
DEP5 = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: reports

Files: .source-date-epoch .release-version .release-maintainer
Copyright: 2026 The reports authors
License: MIT
"""
# tools/setup.cmake, whose lines echo prints.
SETUP = MIT + 'set(run "{run}")\nset(test "true")\nexecute_process(COMMAND echo "${{${{LINE}}}}")\n'


def source_archive(scene, files):
    """The made-up dist/'s source archive of the time stamp, the version, LICENSES/MIT.txt,
    .reuse/dep5 and <files> ({path: text}), its sums written anew."""
    p = scene.planted
    top = f"reports-{p.version}"
    stage = scene.folder / "stage" / top
    texts = {
        ".source-date-epoch": f"{p.seconds}\n",
        ".release-version": f"{p.version}\n",
        ".release-maintainer": f"{facts()['placeholder']}\n",
        ".reuse/dep5": DEP5,
        "LICENSES/MIT.txt": (ROOT / "LICENSES" / "MIT.txt").read_text(encoding="utf-8"),
        **files,
    }
    for path, text in texts.items():
        (stage / path).parent.mkdir(parents=True, exist_ok=True)
        (stage / path).write_text(text, encoding="utf-8")
    made = scene.folder / "source.tar.gz"
    with tarfile.open(made, "w:gz") as archive:
        archive.add(stage, top)
    p.replace(SOURCE, made)
    p.sums()
    scene.values["file"] = p.path(SOURCE).name


def unlicensed(scene):
    source_archive(scene, {"tools/setup.cmake": SETUP.format(run="true"), "audit.txt": "audit\n"})
    check_runs.source(scene.verify("source"))


def without_setup(scene):
    source_archive(scene, {})
    check_runs.source(scene.verify("source"))


# The tests that a build's tree lists, and ctest's lines of their runs, as a package's build
# shows them: each passed, one skipped for want of a Czech locale, one failed, one of no table.
LISTED = ["credit.plain", "credit.locale", "affine.plain"]
PASSED = [
    "1/3 Test #1: credit.plain .....................   Passed    0.01 sec",
    "2/3 Test #3: affine.plain .....................   Passed    0.01 sec",
    "3/3 Test #2: credit.locale ....................   Passed    0.02 sec",
]
SKIPPED = "3/3 Test #2: credit.locale ....................***Skipped   0.01 sec"
FAILED = "2/3 Test #3: affine.plain .....................***Failed    0.01 sec"
UNLISTED = "4/4 Test #4: credit.extra .....................   Passed    0.01 sec"
HELD = "in a bare root, the tests are not every one of the case table's, each passed: "


def ran(*lines, listed=tuple(LISTED), **reasons):
    """A case that holds a build whose ctest showed <lines>, and whose log gives <reasons> for
    the tests that it skipped, to the tests <listed> that its tree lists."""

    def call(_):
        output = f"Test project /build\n{chr(10).join(lines)}\n"
        debian.tests_held(output, debian.Tests(list(listed), reasons), "a bare root")

    return call


def undecodable(_):
    """A build whose output holds a byte that is no UTF-8, which is shown, not fatal."""
    common.shown("printf", "built \\377\\n")


def failing_line(scene):
    source_archive(scene, {"tools/setup.cmake": SETUP.format(run="echo no build here; exit 3")})
    check_runs.source(scene.verify("source"))


def rebuilt_copy(scene):
    """A folder as the rebuild makes one of the made-up dist/: its files, and its signature,
    which the rebuild takes from dist/ where SHA256SUMS is the same."""
    rebuilt = link_copy(scene.planted.dist, scene.folder / "rebuilt")
    return Planted(
        rebuilt,
        scene.folder / "rebuilt-scratch",
        version=scene.planted.version,
        seconds=scene.planted.seconds,
        key=scene.planted.key,
    )


def one_more(scene):
    rebuilt = rebuilt_copy(scene)
    rebuilt.write("reports-V-audit.tar.gz", "audit\n")
    scene.values["file"] = rebuilt.path("reports-V-audit.tar.gz").name
    check_runs.compare(scene.verify("rebuild"), rebuilt.dist)


def other_bytes(scene):
    """A rebuilt source archive whose version file holds another version, and so SHA256SUMS."""
    rebuilt = rebuilt_copy(scene)
    rebuilt.scratch.mkdir()

    def edit(entries):
        next(e for e in entries if e.info.name.endswith("/.release-version")).data = b"9.9.9\n"

    rebuilt.tar(SOURCE, edit)
    rebuilt.sums()
    rebuilt.path("SHA256SUMS.asc").unlink()  # which the rebuild takes of the same sums only
    scene.values.update(file=rebuilt.path(SOURCE).name, top=f"reports-{rebuilt.version}")
    check_runs.compare(scene.verify("rebuild"), rebuilt.dist)


CASES += [
    Call(
        name="shipped programs' tests that cannot be set up",
        call=windowless,
        messages=("the shipped programs' tests cannot be set up (tests/shipped)",),
    ),
    Call(
        name="an installed package whose man page is of another summary",
        call=man_of_another_summary,
        messages=(
            "reports_V-1_arm64.deb, installed: CMake Error at tests/check-man-lookup.cmake:{line}"
            " (message):\n  man credit in locale C shows another page than{source}credit - an"
            " audit{page}",
        ),
    ),
    Call(
        name="a platform that dist/ has not",
        call=no_such_platform,
        messages=("no platform vax: dist/'s are deb",),
    ),
    Call(
        name="a shipped program that prints another report",
        call=another_report,
        messages=("a shipped program fails a case (above)",),
    ),
    Call(
        name="a source archive with a file of no licence",
        call=unlicensed,
        messages=("{file}: reuse lint fails in the unpacked source:\n{output}",),
    ),
    Call(
        name="a source archive without tools/setup.cmake",
        call=without_setup,
        messages=("{file}: no tools/setup.cmake, whose lines build and test it",),
    ),
    Call(name="every test of the build, each passed", call=ran(*PASSED), messages=()),
    Call(
        name="the build's tests switched off",
        call=ran(),
        messages=(
            HELD + "credit.plain did not run; credit.locale did not run; affine.plain did not"
            " run",
        ),
    ),
    Call(
        name="a build whose tree lists no test, as with BUILD_TESTING off",
        call=ran(listed=()),
        messages=(HELD + "the build's tree lists no test: its tests are switched off",),
    ),
    Call(
        name="the build's tests cut down to one",
        call=ran(PASSED[0]),
        messages=(HELD + "credit.locale did not run; affine.plain did not run",),
    ),
    Call(
        name="a test skipped in the build for a limit of emulators",
        call=ran(*PASSED[:2], SKIPPED, **{"credit.locale": "a limit of emulators: its memory"}),
        messages=(),
    ),
    Call(
        name="a test skipped in the build for want of a locale",
        call=ran(*PASSED[:2], SKIPPED, **{"credit.locale": "no Czech locale is installed"}),
        messages=(HELD + "credit.locale skipped: no Czech locale is installed",),
    ),
    Call(
        name="a test skipped in the build for no reason that its log gives",
        call=ran(*PASSED[:2], SKIPPED),
        messages=(HELD + "credit.locale skipped: for no reason that its log gives",),
    ),
    Call(
        name="a test failed in the build",
        call=ran(PASSED[0], FAILED, PASSED[2]),
        messages=(HELD + "affine.plain: Failed",),
    ),
    Call(
        name="a test of no table in the build",
        call=ran(*PASSED, UNLISTED),
        messages=(HELD + "credit.extra is not a test of the table",),
    ),
    Call(name="a build whose output is not UTF-8", call=undecodable, messages=()),
    Call(
        name="a README line that fails in the source",
        call=failing_line,
        messages=(
            "{file}: the README's line fails in the unpacked source (status 3): echo no build"
            " here; exit 3\nno build here\n",
        ),
    ),
    Call(
        name="a rebuilt dist/ with a file beside",
        call=one_more,
        messages=("the rebuilt dist/, beside dist/: lacks [], and has beside [{file}]",),
    ),
    Call(
        name="a rebuilt file of other bytes",
        call=other_bytes,
        messages=(
            "the rebuilt dist/, beside dist/: lacks [SHA256SUMS.asc], and has beside []",
            "{file} is not as rebuilt from the source archive: {top}/.release-version differ",
            "SHA256SUMS is not as rebuilt from the source archive",
        ),
    ),
]


def readme(scene, edit):
    """The README with <edit> made to its text, in the case's folder."""
    planted = scene.folder / "README.md"
    planted.write_text(edit((ROOT / "README.md").read_text(encoding="utf-8")), encoding="utf-8")
    return planted


def no_installing(scene):
    """A README whose Installing section has another title."""
    planted = readme(scene, lambda text: text.replace("\n## Installing\n", "\n## Install\n"))
    check_clients.readme_lines(planted, "apt")


def apt_get_lines(scene):
    """A README whose apt lines end in apt-get's install, not apt's."""
    edit = re.compile(r"\bsudo apt install reports\n```")
    planted = readme(scene, lambda text: edit.sub("sudo apt-get install reports\n```", text))
    scene.values["archive"] = f"reports-{facts()['version']}-repository.tar.gz"
    check_clients.readme_lines(planted, "apt")


def judged(scene, status, log, step, left=None):
    """What the part clients makes of <step>, run in a root of apt's as though it had
    exited with <status>, its output <log>, leaving out/<name> with <left>'s bytes for each
    of its leaves."""
    out = scene.folder / "out"
    out.mkdir()
    (out / f"00-{step.name}.status").write_text(f"{status}\n")
    (out / f"00-{step.name}.log").write_text(log)
    (out / "verifier").write_text("sqv\n")
    for name, _, _ in step.leaves:
        (out / name).write_bytes(left)
    root = check_clients.Root("apt in a root of trixie", "apt", "trixie", None, scene.folder)
    root.steps.append(step)
    check_clients.judge(scene.verify("clients"), root, out)


# apt's refusal of a repository signed by another key, as Debian 13's apt gives it.
UNSIGNED = {"sqv": ["Missing key {key}, which is needed to verify signature."]}


def unrefused(scene):
    """apt update of a repository signed by another key, which exits 0."""
    step = check_clients.Step("refuse-signed", "root", "", "the repository", refused=UNSIGNED)
    judged(scene, 0, "Reading package lists...\n", step)


def refused_otherwise(scene):
    """apt update of a repository signed by another key, which fails for another reason."""
    step = check_clients.Step("refuse-signed", "root", "", "the repository", refused=UNSIGNED)
    scene.values["message"] = UNSIGNED["sqv"][0]
    judged(scene, 100, "Error: Unable to locate the repository\n", step)


def step_failing(scene):
    """The README's lines, whose apt install fails."""
    step = check_clients.Step("install", "root", "", "the README's lines")
    judged(scene, 100, "E: Unable to locate package reports\n", step)


def other_report(scene):
    """credit, installed, printing another report than the case table expects."""
    leaves = check_clients.reports_left("amd64")[:1]
    step = check_clients.Step("installed", "root", "", "the programs", leaves)
    scene.values["report"] = leaves[0][2].decode()
    judged(scene, 0, "", step, left=b"Pri pujcce 0 ECU")


CASES += [
    Call(
        name="a README without its Installing section",
        call=no_installing,
        messages=("README.md has no section ## Installing, whose lines apt and dnf run",),
    ),
    Call(
        name="a README whose apt lines install with apt-get",
        call=apt_get_lines,
        messages=(
            "README.md's Installing section does not give apt's lines once each: a ```sh block"
            " that ends in `apt install reports` (0), its line that unpacks {archive} (0), and,"
            " for a later release, a `...` that empties the folder (1) and one that runs `apt"
            " upgrade` (1)",
        ),
    ),
    Call(
        name="a refusal that apt does not make",
        call=unrefused,
        messages=(
            "apt in a root of trixie: apt does not refuse the repository: it exits 0:\n"
            "Reading package lists...\n",
        ),
    ),
    Call(
        name="a refusal without apt's message",
        call=refused_otherwise,
        messages=(
            "apt in a root of trixie: apt refuses the repository, but not with its message"
            " [{message}]:\nError: Unable to locate the repository\n",
        ),
    ),
    Call(
        name="a step that fails in a root",
        call=step_failing,
        messages=(
            "apt in a root of trixie: the README's lines ended with status 100:\nE: Unable to"
            " locate package reports\n",
        ),
    ),
    Call(
        name="a program installed from the repository that prints another report",
        call=other_report,
        messages=(
            "apt in a root of trixie: the report of credit (amd64) is [Pri pujcce 0 ECU], where it"
            " must be [{report}]",
        ),
    ),
]


class Refusals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="reports-refusals-"))
        cls.seconds = epoch()
        cls.name, _ = version(ROOT, cls.seconds)
        cls.key = Key(cls.scratch / "key")
        cls.dist = fixture(cls.scratch / "fixture", cls.name, cls.seconds, cls.key)

    @classmethod
    def tearDownClass(cls):
        cls.key.close()
        shutil.rmtree(cls.scratch)

    def outcome(self, case):
        """What is wrong with the messages that <case> gives."""
        folder = Path(tempfile.mkdtemp(dir=self.scratch))
        scene = Scene(folder, self.dist, name=self.name, seconds=self.seconds, key=self.key)
        stopped = []
        try:
            with quiet(folder / "output"):
                case.call(scene)
        except Stop as stop:
            stopped.append(str(stop))
        finally:
            scene.close()
        return mismatches(case.messages, scene.failures() + stopped, scene.values)

    def test_cases(self):
        for case in CASES:
            with self.subTest(case.name):
                self.assertEqual(self.outcome(case), [])


if __name__ == "__main__":
    unittest.main()
