# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""Debian packages: the release of a suite, the packages that this machine does not install,
fetched from its own configured Debian sources without root, who owns a file, and the
project's own source package and the .deb built from it. The shell that mmdebstrap's hooks run
is in the .sh files beside it (apt-*.sh with apt's index, root-*.sh in a root)."""

import dataclasses
import fcntl
import functools
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import tempfile
from pathlib import Path

import signature
from common import ROOT, Stop, cache, changes_file, first_line, run, sha256, shown

# The shell scripts of mmdebstrap's hooks, beside this module.
SCRIPTS = Path(__file__).resolve().parent
# What the release fetches and makes once, and keeps for later releases.
C_LIBRARIES = cache("c-libraries")
BUILD_ROOTS = cache("build-roots")


def hook(script):
    """The hook of mmdebstrap's that runs <script>, a shell script beside this module, with
    the root as its $1."""
    return f'sh {shlex.quote(str(SCRIPTS / script))} "$1"'


def root_hooks(*scripts):
    """mmdebstrap's customize hooks that run <scripts>, shell scripts beside this module, on a
    root that runs its packages' scripts: copied first into the root's /tmp, which mmdebstrap
    empties at its end, as without root such a hook runs as a subordinate user, who may not
    read this tree."""
    paths = " ".join(shlex.quote(str(SCRIPTS / script)) for script in scripts)
    return [
        f"--customize-hook=copy-in {paths} /tmp",
        *(f'--customize-hook=sh "$1/tmp/{script}" "$1"' for script in scripts),
    ]


class Unfetched(Stop):
    """A package that could not be fetched, and why."""


def distro(suite):
    """The Debian release of <suite>, or of this machine ("installed"), as a package URL names
    it: debian-13."""
    if suite == "installed":
        text = Path("/etc/os-release").read_text()
        found = re.search(r'^VERSION_ID="?([0-9]+)"?$', text, re.MULTILINE)
    else:
        # distro-info-data: version,codename,series,...; bookworm-backports is bookworm's.
        series = suite.split("-")[0]
        text = Path("/usr/share/distro-info/debian.csv").read_text()
        found = re.search(rf"^([0-9]+)[^,\n]*,[^,\n]*,{re.escape(series)},", text, re.MULTILINE)
    if not found:
        raise Stop(f"no Debian release number for '{suite}' (distro-info-data)")
    return f"debian-{found[1]}"


def codename():
    """This machine's Debian suite."""
    text = Path("/etc/os-release").read_text()
    return re.search(r"^VERSION_CODENAME=(.*)$", text, re.MULTILINE)[1]


def with_apt(suite, architectures, script, **environment):
    """Runs <script>, a shell script beside this module, with apt's index of Debian <suite> for
    <architectures>, which mmdebstrap makes without root, and with <environment>; returns how
    it ended, its errors as text."""
    command = [
        "env",
        *(f"{name}={value}" for name, value in environment.items()),
        "mmdebstrap",
        "--quiet",
        "--mode=chrootless",
        "--variant=custom",
        f"--architectures={','.join(architectures)}",
        "--skip=check/empty",
        f"--customize-hook={hook(script)}",
    ]
    done = run(*command, suite, "/dev/null", check=False, stderr=subprocess.PIPE)
    if done.returncode != 0 and "apt-get update" in done.stderr:
        done = run(
            *command,
            # Where the update of the suite's security archive fails (its index is missing), the
            # suite's other archives serve it alone.
            f"--setup-hook={hook('apt-without-security.sh')}",
            suite,
            "/dev/null",
            check=False,
            stderr=subprocess.PIPE,
        )
    return done


SUMS = {}  # (name, version, arch): the SHA-256 of its package file, as apt's index gives it


def sums(wanted):
    """{(name, version, arch): the SHA-256 of its package file} for each of <wanted>, packages
    of this machine's suite, as apt's index gives it, which apt checked the file against: this
    machine's index, where apt-get update made one, else one that mmdebstrap makes for them
    (a bare system keeps none). Raises Stop where the suite no longer serves a version."""

    def read(text):
        for record in text.split("\n\n"):
            field = dict(re.findall(r"^([A-Za-z0-9-]+): (.*)$", record, re.MULTILINE))
            if "SHA256" in field:
                SUMS[(field["Package"], field["Version"], field["Architecture"])] = field["SHA256"]

    def unknown():
        return [package for package in dict.fromkeys(wanted) if package not in SUMS]

    def names():
        return [f"{name}:{arch}={version}" for name, version, arch in unknown()]

    if unknown():  # one call for them all, as each call reads the whole index
        read(
            run(
                "apt-cache",
                "show",
                "--no-all-versions",
                *names(),
                output=True,
                check=False,
                stderr=subprocess.DEVNULL,
            )
        )
    if unknown():
        native = first_line("dpkg", "--print-architecture")
        architectures = {native} | {arch for _, _, arch in unknown() if arch != "all"}
        with tempfile.TemporaryDirectory() as scratch:
            records = Path(scratch) / "records"
            with_apt(
                codename(),
                sorted(architectures),
                "apt-show.sh",
                REPORTS_WANTED=" ".join(names()),
                REPORTS_OUT=records,
            )
            if records.exists():
                read(records.read_text())
    if unknown():
        raise Stop(
            "apt's index of Debian "
            + codename()
            + " has no package file of "
            + ", ".join(f"{name} {version} ({arch})" for name, version, arch in unknown())
            + ", so the bill of materials can give no sum of it: upgrade it to the version"
            " that the suite serves"
        )
    return {package: SUMS[package] for package in wanted}


def package_sums(parts):
    """{(name, version, arch): the SHA-256 of its package file} for each of <parts>, (name,
    version, arch, copyright file): the file that was fetched, where the copyright file was
    unpacked from one beside it (owner), else as apt's index gives it (sums)."""
    found, indexed = {}, []
    for name, version, arch, notice in parts:
        debs = Path(notice).parents[4] / "debs"  # <root>/usr/share/doc/<name>/copyright
        for deb in sorted(debs.glob(f"{name}_*.deb")):
            if fields(deb, "Package", "Version", "Architecture") == [name, version, arch]:
                found[(name, version, arch)] = sha256(deb)
        if (name, version, arch) not in found:
            indexed.append((name, version, arch))
    return found | (sums(indexed) if indexed else {})


def fetch(folder, suite, arch, wanted, dependency=""):
    """Downloads the .deb of each of <wanted> (a name, or name=version) for <arch> from Debian
    <suite> into <folder>, with its sum checked by apt, and writes <folder>/distro; with
    <dependency>, each is a meta-package, and what is fetched is what it stands for
    (apt-dependency.sh). It leaves <folder> as it is where it holds them already, so that what
    it fetched once it never fetches again. Raises Unfetched, saying why, where one cannot be
    fetched."""
    folder = Path(folder)
    key = f"{suite} {arch} {' '.join(wanted)} {dependency}"
    stamp = folder / f".fetched-{hashlib.sha1(key.encode()).hexdigest()}"
    if stamp.exists():
        return
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    qualified = [re.sub(r"^([^=]+)", rf"\1:{arch}", name) for name in wanted]
    done = with_apt(
        suite,
        [arch],
        "apt-dependency.sh" if dependency else "apt-download.sh",
        REPORTS_DEBS=folder,
        REPORTS_WANTED=" ".join(qualified),
        REPORTS_PREFIX=dependency,
    )
    if done.returncode != 0 or len(list(folder.glob("*.deb"))) != len(wanted):
        # apt's errors and the hooks', not mmdebstrap's own, which repeat the hook.
        reasons = [
            line
            for line in re.findall(r"E: [^\n]+", done.stderr)
            if not re.match("E: (setup failed|mmdebstrap failed)", line)
        ]
        raise Unfetched(
            f"could not fetch {' '.join(qualified)} from Debian {suite} with"
            f" mmdebstrap (Debian package mmdebstrap): {done.returncode}"
            f" {' '.join(reasons)}"
        )
    (folder / "distro").write_text(f"{distro(suite)}\n")
    stamp.touch()


def fields(deb, *names):
    """The fields <names> of the package file <deb>."""
    text = run("dpkg-deb", "--field", deb, *names, output=True)
    if len(names) == 1:
        return [text.strip()]
    found = dict(re.findall(r"^([A-Za-z-]+): (.*)$", text, re.MULTILINE))
    return [found.get(name, "") for name in names]


@functools.cache
def contents(deb):
    return run("dpkg-deb", "--contents", deb, output=True)


@functools.cache
def installed(name):
    """The version and architecture of the installed package <name>[:<arch>]."""
    return first_line(
        "dpkg-query", "--show", "--showformat=${Version} ${Architecture}", name
    ).split(" ")


@functools.cache
def owner(file):
    """The package that supplied <file>: (name, version, arch, distro, copyright file), an
    installed package, or one of the folder debs/ beside the usr/ that it was unpacked to."""
    file = str(file)
    for path in dict.fromkeys([file, re.sub("^/usr/lib/", "/lib/", file)]):  # /lib is /usr/lib
        done = run(
            "dpkg-query",
            "--search",
            path,
            check=False,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        found = re.match(r"([^:,]+)(:[a-z0-9]+)?: ", done.stdout)
        if done.returncode == 0 and found:
            version, arch = installed(found[1] + (found[2] or ""))
            copyright_file = Path(f"/usr/share/doc/{found[1]}/copyright")
            if copyright_file.exists():
                return found[1], version, arch, distro("installed"), copyright_file
            break
    unpacked = re.match("(.+)/usr/", file)
    if unpacked:
        root = unpacked[1]
        inside = file[len(root) :]
        for deb in sorted(Path(root, "debs").glob("*.deb")):
            # A package of Debian 12 ships what a merged /usr has in /usr/lib/ in /lib/.
            shipped = contents(deb)
            if any(
                f" .{path}\n" in shipped for path in (inside, re.sub("^/usr/lib/", "/lib/", inside))
            ):
                name, version, arch = fields(deb, "Package", "Version", "Architecture")
                copyright_file = Path(root, "usr/share/doc", name, "copyright")
                release = Path(root, "debs/distro").read_text().split()[0]
                if copyright_file.exists():
                    return name, version, arch, release, copyright_file
    raise Stop(
        f"no package, or no copyright file of one, owns {file}, which is linked into a program"
    )


# lintian as a Debian sponsor runs it: every tag shown, informational, pedantic and experimental
# ones too, and each one failing that no override of the packaging's, with its reason, names
# (packaging/debian/source/lintian-overrides).
# The Standards-Version is the current one, 4.7.2 (trixie's lintian knows it), which bookworm's
# lintian, which knows 4.6.2 at most, would call newer than it knows: what changed since is
# checked against the package (docs/release.md), and that tag alone it does not show.
LINTIAN = [
    "lintian",
    "--pedantic",
    "--display-info",
    "--display-experimental",
    "--info",
    "--fail-on=error,warning,info,pedantic,experimental",
    "--suppress-tags=newer-standards-version",
]
# dpkg-buildpackage's jobs, which the .buildinfo records (DEB_BUILD_OPTIONS): the same whatever
# the machine's cores.
JOBS = "--jobs-try=4"


def source_package(archive, packaging, scratch):
    """Makes, in <scratch>, the Debian source package of the source archive <archive>,
    reports-<V>.tar.gz: the archive, byte for byte, as its upstream tarball,
    reports_<V>.orig.tar.gz, and the folder <packaging> as its debian/ (dpkg-source --build);
    then its .deb, built from it by dpkg-buildpackage as Debian builds it, whose tests
    dh_auto_test runs; and runs lintian on the .dsc, the .changes and the .deb. Returns the
    names of the .dsc, the Debian tarball, the upstream tarball, the .deb and its .buildinfo,
    and the folder of the build (its link maps)."""
    top = Path(archive).name.removesuffix(".tar.gz")
    version = top.removeprefix("reports-")
    orig = f"reports_{version}.orig.tar.gz"
    shutil.copyfile(archive, scratch / orig)
    run("tar", "-xzf", orig, cwd=scratch)
    shutil.copytree(packaging, scratch / top / "debian")
    run("chmod", "-R", "u=rwX,go=rX", scratch / top / "debian")  # whatever the clone's umask
    # Every time SOURCE_DATE_EPOCH, as dpkg-source makes a newer one: a build tree of an earlier
    # release keeps the times of the files that did not change, which are older.
    entries = [scratch / top / "debian", *sorted((scratch / top / "debian").rglob("*"))]
    run("touch", "-h", "-d", f"@{os.environ['SOURCE_DATE_EPOCH']}", *entries)
    run("dpkg-source", "--build", top, cwd=scratch, stdout=subprocess.DEVNULL)
    output = shown("dpkg-buildpackage", "--build=binary", "--no-sign", JOBS, cwd=scratch / top)
    tree = next((scratch / top).glob("obj-*"))
    tests_held(output, listed_tests(tree), "the build of the source package")
    arch = first_line("dpkg", "--print-architecture")
    dsc = f"reports_{version}-1.dsc"
    deb = f"reports_{version}-1_{arch}.deb"
    run(*LINTIAN, dsc, f"reports_{version}-1_{arch}.changes", deb, cwd=scratch)
    buildinfo = f"reports_{version}-1_{arch}.buildinfo"
    return [dsc, f"reports_{version}-1.debian.tar.xz", orig, deb, buildinfo], tree


def changes(source, dist, files):
    """Writes the .changes of the source package and of <files>, each .deb and .buildinfo, as
    dpkg-genchanges --build=full makes it in the source package's tree <source>, with its sums
    of dist/'s files; named _multi, as mergechanges names one of many architectures. Returns
    it."""
    section, priority = fields(dist / files[0], "Section", "Priority")
    listed = "".join(f"{file} {section} {priority}\n" for file in files)
    (source / "debian" / "files").write_text(listed, encoding="utf-8")
    version = re.sub(r"^reports_(.*)_[^_]+\.deb$", r"\1", files[0])
    target = dist / changes_file(version.removesuffix("-1"))
    run(
        "dpkg-genchanges",
        "--build=full",
        f"-u{dist}",
        f"-O{target}",
        cwd=source,
    )
    return target


def can_make_roots():
    """Whether mmdebstrap can make a root here that runs its packages' scripts: as root, or in
    a user namespace, which needs newuidmap and this user's subordinate ids."""
    if os.geteuid() == 0:
        return True
    subuid = Path("/etc/subuid")
    user = first_line("id", "-un")
    return bool(
        shutil.which("newuidmap")
        and subuid.exists()
        and re.search(rf"^({re.escape(user)}|{os.getuid()}):", subuid.read_text(), re.MULTILINE)
    )


def bare_build(scratch, files):
    """Builds the source package of <files> (its .dsc first, in <scratch>) again, in a bare root
    of this machine's Debian suite that holds only build-essential and the Build-Depends of its
    .dsc, as an unprivileged user, its tests run by dh_auto_test (root-build.sh), then runs its
    autopkgtest on that .deb, installed there (root-autopkgtest.sh); returns the .deb, in
    <scratch>/bare/. The root is made once for those Build-Depends, by mmdebstrap, and kept in
    BUILD_ROOTS. Raises Stop, with the end of the output, where either fails: a Build-Depends
    left out fails the build, a program that prints another report the autopkgtest."""
    root = build_root(scratch / files[0])
    out = scratch / "bare"
    out.mkdir()
    output = in_root(
        root,
        codename(),
        [
            f"--customize-hook=copy-in {' '.join(str(scratch / file) for file in files[:3])}"
            " /home/builder",
            *root_hooks("root-build.sh", "root-autopkgtest.sh"),
            f"--customize-hook=sync-out /home/builder {out}",
        ],
        "the source package does not build, or its autopkgtest fails, in a bare root",
        REPORTS_DSC=files[0],
        REPORTS_DEB=files[3],
        REPORTS_EPOCH=os.environ["SOURCE_DATE_EPOCH"],
    )
    build = listed_tests(next((out / "source").glob("obj-*")))
    tests_held(output, build + autopkgtest_tests(), "a bare root")
    return out / files[3]


def in_root(root, suite, hooks, failure, **environment):
    """Runs mmdebstrap's <hooks> in a root of <suite> unpacked from the tarball <root>, with
    <environment>; returns the output. Raises Stop, <failure> and the end of the output, where
    they fail."""
    done = run(
        "env",
        *(f"{name}={value}" for name, value in environment.items()),
        "mmdebstrap",
        "--quiet",
        "--variant=custom",
        "--skip=update",
        f"--setup-hook=tar-in {root} /",
        *hooks,
        suite,
        "/dev/null",
        check=False,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
    )
    if done.returncode != 0:
        end = "\n".join(done.stdout.splitlines()[-30:])
        raise Stop(f"{failure} ({root}):\n{end}")
    return done.stdout


@dataclasses.dataclass(frozen=True)
class Tests:
    """The tests that a package's build or its autopkgtest must run, by name, and why each of
    those that ctest skipped says it did, from ctest's log of the build: {name: reason}."""

    names: list
    reasons: dict = dataclasses.field(default_factory=dict)

    def __add__(self, other):
        return Tests([*self.names, *other.names], {**self.reasons, **other.reasons})


def tests_held(output, tests, where):
    """Fails where ctest's runs in <output>, of a package's build or its autopkgtest in
    <where>, are not every test of <tests>, each passed: a packaging that runs fewer tests, or
    none, fails too. What the Build-Depends and the tests' Depends install, every test has; a
    test may skip only for a limit of the case table's own (an emulator's), which ctest's log
    of the build names."""
    ran = dict(
        re.findall(
            r"(?m)^ *[0-9]+/[0-9]+ Test +#[0-9]+: (\S+) \.* *(?:\*\*\*)?(.*?) +[0-9.]+ sec$", output
        )
    )
    faults = [
        # A build configured without its tests lists none, and so misses none of its own.
        *(
            ["the build's tree lists no test: its tests are switched off"]
            if not tests.names
            else []
        ),
        *(f"{name} did not run" for name in tests.names if name not in ran),
        *(f"{name} is not a test of the table" for name in ran if name not in tests.names),
        *(
            f"{name}: {outcome}"
            for name, outcome in ran.items()
            if outcome not in ("Passed", "Skipped")
        ),
        *(
            f"{name} skipped: {tests.reasons.get(name, 'for no reason that its log gives')}"
            for name, outcome in ran.items()
            if outcome == "Skipped" and not tests.reasons.get(name, "").startswith("a limit of ")
        ),
    ]
    if faults:
        raise Stop(
            f"in {where}, the tests are not every one of the case table's, each passed:"
            f" {'; '.join(faults)}"
        )


def listed_tests(tree):
    """The tests that ctest lists in the build tree <tree>, as it reads them there, and why
    each of those that it skipped there said it did, from its log of their output."""
    log = Path(tree) / "Testing" / "Temporary" / "LastTest.log"
    outputs = re.findall(
        r"(?ms)^[0-9]+/[0-9]+ Test: (\S+)$.*?^Output:\n-+\n(.*?)^<end of output>$",
        log.read_text(errors="replace") if log.exists() else "",
    )
    # After the log is read: ctest writes it anew for a listing too.
    listing = run("ctest", "--show-only=json-v1", "--test-dir", tree, output=True)
    reasons = {
        name: skipped.group(1)
        for name, text in outputs
        if (skipped := re.search(r"(?m)^skipped: (.*)$", text))
    }
    return Tests([test["name"] for test in json.loads(listing)["tests"]], reasons)


def autopkgtest_tests():
    """The names of the tests that the autopkgtest (debian/tests/control) runs on the
    installed programs: the case table's, as tests/shipped lists them."""
    with tempfile.TemporaryDirectory(prefix="reports-autopkgtest-") as tree:
        run(
            "cmake",
            "-S",
            ROOT / "tests" / "shipped",
            "-B",
            tree,
            "-D",
            "PLATFORMS=installed",
            "-D",
            "installed_DIR=/usr/bin",
            stdout=subprocess.DEVNULL,
        )
        return listed_tests(tree)


def piuparts(scratch, deb, previous=None, keyring=None):
    """piuparts on the .deb <deb>, as Debian's QA runs it: installed in a minimal root of this
    machine's suite, which mmdebstrap makes once and BUILD_ROOTS keeps, then removed and
    purged, which must leave the root as it was, with the sources that the root was made with.
    With <previous>, the unpacked repositories of the release before (reports-V-repository/),
    its apt repository is a source of the root too, with Signed-By the key of <keyring>
    (binary or armoured), or trusted without one, as a release verified --unsigned is: then
    piuparts installs the package from there first and upgrades it to <deb>, its upgrade
    test. Raises Stop, with the end of its log, where it fails."""
    root = cached_root("piuparts", codename(), [], "minbase")
    chroot = scratch / "piuparts"
    chroot.mkdir()
    run("tar", "-C", chroot, "-xf", root)
    tested = ["--no-upgrade-test"]  # the suite has no earlier version of the package
    if previous:
        apt = Path(previous).resolve() / "apt"
        fields = {"Types": "deb", "URIs": f"file:{apt}", "Suites": codename()}
        fields["Components"] = "main"
        if keyring:
            key = chroot / "etc/apt/keyrings/reports-previous.gpg"
            key.parent.mkdir(parents=True, exist_ok=True)
            key.write_bytes(signature.dearmored(Path(keyring).read_bytes()))
            fields["Signed-By"] = f"/{key.relative_to(chroot)}"
        else:
            fields["Trusted"] = "yes"
        sources = chroot / "etc/apt/sources.list.d/reports-previous.sources"
        sources.write_text("".join(f"{name}: {value}\n" for name, value in fields.items()))
        # piuparts takes the root's sources as they are (--keep-sources-list), and sees the
        # folder where it mounts it, at its own path.
        tested = [f"--bindmount={apt}"]
    done = run(
        "piuparts",
        f"--existing-chroot={chroot}",
        f"--distribution={codename()}",
        "--keep-sources-list",
        *tested,
        deb,
        check=False,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
    )
    shutil.rmtree(chroot)
    if done.returncode != 0:
        end = "\n".join(done.stdout.splitlines()[-30:])
        raise Stop(f"piuparts fails on {Path(deb).name}:\n{end}")


def build_root(dsc):
    """The bare root, a tarball in BUILD_ROOTS, of this machine's suite with build-essential,
    the Build-Depends of <dsc> and the user who builds (root-builder.sh)."""
    (build_depends,) = fields_of(dsc, "Build-Depends")
    names = [re.sub(r"[ (<].*", "", part.strip()) for part in build_depends.split(",")]
    return cached_root("build", codename(), names, "buildd", "root-builder.sh")


def cached_root(kind, suite, names, variant, *scripts, architectures=()):
    """A root of Debian <suite> with the packages <names>, for <kind>: a tarball in
    BUILD_ROOTS, made by mmdebstrap's <variant> once for those packages, with the hooks that
    run <scripts> (root_hooks), for <architectures>, the first the native one (this
    machine's by default)."""
    key = f"{suite} {' '.join(names)} {variant} {' '.join(scripts)}"
    key = hashlib.sha1((key + "".join(f" {arch}" for arch in architectures)).encode())
    root = BUILD_ROOTS / f"{kind}-{suite}-{key.hexdigest()[:16]}.tar"
    root.parent.mkdir(parents=True, exist_ok=True)
    with open(f"{root}.lock", "w", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # another release may make it at the same time
        if not root.exists():
            part = root.with_suffix(".part.tar")
            run(
                "mmdebstrap",
                "--quiet",
                f"--variant={variant}",
                *([f"--architectures={','.join(architectures)}"] if architectures else []),
                *([f"--include={','.join(names)}"] if names else []),
                *(root_hooks(*scripts) if scripts else []),
                suite,
                part,
            )
            part.rename(root)
    return root


def checked_in(suite, dist, files):
    """Runs lintian, as the release runs it, on dist/'s .changes, and the source package's
    autopkgtest on this machine's .deb, installed, in a root of Debian <suite>, which the
    packages are for too (root-check.sh); <files>: the .changes, the .dsc and the .deb, and
    what the .changes lists. The root holds lintian, autopkgtest and what the tests need (the
    .dsc's Testsuite-Triggers). Raises Stop, with the end of the output, where either
    fails."""
    (triggers,) = fields_of(dist / files[1], "Testsuite-Triggers")
    names = ["lintian", "autopkgtest", *(name.strip() for name in triggers.split(","))]
    root = cached_root("check", suite, names, "apt")
    output = in_root(
        root,
        suite,
        [
            # A path of dist/'s may hold a space: mmdebstrap splits a hook as a shell does.
            f"--customize-hook=copy-in {shlex.join(str(dist / file) for file in files)} /tmp",
            *root_hooks("root-check.sh"),
        ],
        f"lintian, or the autopkgtest, fails in a root of {suite}",
        REPORTS_CHANGES=files[0],
        REPORTS_DSC=files[1],
        REPORTS_DEB=files[2],
        REPORTS_LINTIAN=shlex.join(LINTIAN[1:]),
    )
    tests_held(output, autopkgtest_tests(), f"a root of {suite}")


# What a program of the packages loads: the C library, and libgcc's unwinder, which it may.
C_LIBRARY = ["libc6", "libgcc-s1"]


def c_library(machine):
    """The C library of <machine>, a row of the machine table, for the packages built for it
    here: its Debian's libc6 and libgcc-s1 (from this machine's suite, or the machine's own),
    fetched once into C_LIBRARIES/<suite>-<arch>/debs/ and unpacked there as a merged /usr has
    them. dpkg records them as installed twice: in var/lib/dpkg/ there, where a package for the
    machine is installed beside them, and in admin/, at their paths here, for dpkg-shlibdeps,
    which finds what a program needs of them there. Returns the folder, the root."""
    suite = codename() if machine["suite"] == "installed" else machine["suite"]
    root = C_LIBRARIES / f"{suite}-{machine['arch']}"
    root.parent.mkdir(parents=True, exist_ok=True)
    with open(f"{root}.lock", "w", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # another release may make it at the same time
        return unpacked_c_library(root, suite, machine["arch"])


def unpacked_c_library(root, suite, arch):
    """c_library's work, under its lock: the root, unpacked once for the packages that it has."""
    stamp = root / ".unpacked"
    debs = root / "debs"
    fetch(debs, suite, arch, C_LIBRARY)
    fetched = " ".join(sorted(deb.name for deb in debs.glob("*.deb")))
    if stamp.exists() and stamp.read_text() == fetched:
        return root
    for path in root.iterdir():  # all but what was fetched
        if path.is_dir() and not path.is_symlink():
            if path != debs:
                shutil.rmtree(path)
        elif path.name != debs.name:
            path.unlink()
    databases = {root / "var/lib/dpkg": "", root / "admin": str(root)}
    for database in databases:
        (database / "info").mkdir(parents=True)
        (database / "updates").mkdir()
        (database / "status").touch()
        (database / "available").touch()
        (database / "info" / "format").write_text("1\n")  # names each M-A: same file pkg:arch
    (root / "var/lib/dpkg/arch").write_text(f"{arch}\n")
    for deb in sorted(debs.glob("*.deb")):
        run("dpkg-deb", "--extract", deb, root)
        name, arch = fields(deb, "Package", "Architecture")
        record = run("dpkg-deb", "--field", deb, output=True)
        # "<mode> <owner> <size> <date> <time> ./<path>[ -> <target>]"
        paths = [
            re.sub(r"^\.", "", line.split()[5]).rstrip("/") for line in contents(deb).splitlines()
        ]
        control = root / "control" / name
        control.parent.mkdir(exist_ok=True)
        run("dpkg-deb", "--control", deb, control)
        for database, prefix in databases.items():
            with open(database / "status", "a", encoding="utf-8") as status:
                status.write(f"{record.rstrip()}\nStatus: install ok installed\n\n")
            listed = [f"{prefix}{path}" for path in paths if path]
            if prefix:  # where dpkg-shlibdeps finds them, below the merged /usr/lib
                listed += [f"{prefix}/usr{path}" for path in paths if path.startswith("/lib")]
            (database / "info" / f"{name}:{arch}.list").write_text("\n".join(listed) + "\n")
            for part in ("shlibs", "symbols"):
                if (control / part).exists():
                    shutil.copy(control / part, database / "info" / f"{name}:{arch}.{part}")
    shutil.rmtree(root / "control")
    # A merged /usr, as Debian 12 and 13 are: /lib is /usr/lib, which the loader's paths
    # name either way. A link names its target within the root, as qemu-user, which takes
    # the root as QEMU_LD_PREFIX, resolves no absolute link there.
    for folder in ("lib", "lib64"):
        if (root / folder).is_dir():
            shutil.copytree(root / folder, root / "usr" / folder, symlinks=True, dirs_exist_ok=True)
            shutil.rmtree(root / folder)
        if (root / "usr" / folder).is_dir():
            (root / folder).symlink_to(f"usr/{folder}")
    for folder, _, names in os.walk(root / "usr"):
        for name in names:
            link = Path(folder, name)
            if link.is_symlink() and os.readlink(link).startswith("/"):
                target = root / os.readlink(link).lstrip("/")
                link.unlink()
                link.symlink_to(os.path.relpath(target, link.parent))
    stamp.write_text(fetched)
    return root


def c_library_file(root):
    """The C library, libc.so.6, of the root that c_library made."""
    return next((root / "usr" / "lib").glob("*/libc.so.6"))


def cross_package(scratch, dsc, machine, root):
    """Builds the .deb of the source package <dsc> (in <scratch>) for <machine>, a row of the
    machine table, as Debian cross-builds it, dpkg-buildpackage --host-arch, in a folder of its
    own, and runs lintian on its .changes and the .deb. Its tests run under qemu-user, which
    the toolchain file cmake/toolchains/linux-glibc.cmake names (dh gives none); its Depends are
    dpkg-shlibdeps's, from the machine's C library in <root> (c_library): Debian's own way, with
    libc6:<arch> installed beside this machine's, needs both of the same version, which the
    suite need not have on the day. Returns the .deb, its .buildinfo and the folder of the
    build."""
    arch = machine["arch"]
    folder = scratch / f"cross-{arch}"
    folder.mkdir()
    for file in (dsc, *scratch.glob("reports_*.tar.*")):
        shutil.copy(scratch / file, folder)
    run("dpkg-source", "--extract", dsc, "source", cwd=folder, stdout=subprocess.DEVNULL)
    tools = folder / "tools"
    tools.mkdir()
    library = (
        root / "usr" / "lib" / first_line("dpkg-architecture", "-a", arch, "-qDEB_HOST_MULTIARCH")
    )
    wrapper = f'exec /usr/bin/dpkg-shlibdeps --admindir="{root}/admin" -l"{library}" "$@"'
    (tools / "dpkg-shlibdeps").write_text(f"#!/bin/sh\n{wrapper}\n")
    (tools / "dpkg-shlibdeps").chmod(0o755)
    output = shown(
        "env",
        f"PATH={tools}:{os.environ['PATH']}",
        f"CMAKE_TOOLCHAIN_FILE={folder / 'source' / 'cmake' / 'toolchains' / 'linux-glibc.cmake'}",
        f"REPORTS_MACHINE={machine['machine']}",
        "DEB_BUILD_OPTIONS=crossbuildcanrunhostbinaries",
        f"CC={machine['triple']}-gcc",
        "dpkg-buildpackage",
        f"--host-arch={arch}",
        "--no-check-builddeps",  # this machine's packages are its own architecture's
        "--build=binary",
        "--no-sign",
        JOBS,
        cwd=folder / "source",
    )
    tree = next((folder / "source").glob("obj-*"))
    tests_held(output, listed_tests(tree), f"the build for {arch}")
    version = re.sub(r"^reports_(.*)\.dsc$", r"\1", dsc)
    deb = f"reports_{version}_{arch}.deb"
    run(*LINTIAN, f"reports_{version}_{arch}.changes", deb, cwd=folder)
    buildinfo = folder / f"reports_{version}_{arch}.buildinfo"
    return folder / deb, buildinfo, tree


def stanzas(text):
    """The stanzas of a Debian control file's <text>, clear-signed or not, each {field: value}
    in its order; a value keeps its continuation lines as they are, and a field given twice is
    named so."""
    found, current, name = [], {}, None
    for line in [*signature.unsigned_text(text).split("\n"), ""]:
        if not line.strip():
            if current:
                found.append(current)
            current, name = {}, None
        elif line[0] in " \t" and name:
            current[name] += "\n" + line
        elif not line.startswith("#"):
            name, _, value = line.partition(":")
            while name in current:
                name += " (again)"
            current[name] = value.strip()
    return found


def fields_of(control, *names):
    """The fields <names> of a Debian control file, such as a .dsc, a line each."""
    text = signature.unsigned_text(Path(control).read_text(encoding="utf-8"))
    return [
        (re.search(rf"^{re.escape(name)}: (.*)$", text, re.MULTILINE) or [None, ""])[1]
        for name in names
    ]
