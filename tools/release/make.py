# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""Builds, tests and packs every release file into dist/, then verifies dist/ as users get it.

It runs from a clone with no uncommitted change, or from the source archive, and stops at the
first failure. A release of the version is made from its tagged commit (RELEASING.md); from
any other commit, the files are a snapshot, named <version>+snapshot.<date>.<time>, which it
makes with --snapshot only, so that no two releases of one version differ. Each file is built
through the presets, and passes every test before it is packed:
  reports-V-1.<arch>.rpm            for each machine, the RPM that rpmbuild -tb builds from
                                    the source archive's spec (--target for another machine),
                                    linked dynamically against the system's C library
  reports-V-linux-M.tar.gz          the linux preset's static programs for each machine M of
                                    cmake/machines.txt, linked against musl
  reports-V-windows-M.zip           the .exe files for each Windows machine M of
                                    cmake/windows.txt, built by its preset
  reports-V.tar.gz                  the source: the commit, the time stamp it builds with,
                                    and the RPM spec, reports.spec
  reports_V-1.dsc, reports_V-1.debian.tar.xz, reports_V.orig.tar.gz
                                    the Debian source package: the source archive as its
                                    upstream tarball, and the packaging that the build makes
  reports_V-1_<arch>.deb            for each machine, the .deb that dpkg-buildpackage builds
                                    from it (--host-arch for another machine), linked as the
                                    RPMs are
  reports_V-1_<arch>.buildinfo      the record of that build, which dpkg-buildpackage writes
  reports_V-1_multi.changes         the .changes of the source package and every .deb, which
                                    dpkg-genchanges writes of them, with their sums
  reports-V-repository.tar.gz       an apt repository of every .deb and an rpm-md one of
                                    every RPM, signed by the key, for apt and dnf to install
                                    from and upgrade (repository.py)
  reports-V.spdx.json               what each file holds, in SPDX 2.3
  reports-V.intoto.json             the provenance of every other file: the builder, the
                                    commit, the command and the Debian packages that built it,
                                    an in-toto statement of SLSA's
  SHA256SUMS                        the sums of all the others, for sha256sum -c
  SHA256SUMS.asc                    its OpenPGP signature by the key of --signing-key, which a
                                    release must have, and a snapshot may; with it, the .dsc,
                                    the .changes and each .buildinfo are clear-signed by the
                                    key, as debsign signs them, and each RPM by rpmsign
With --previous DIST, the files of the release before it, vetted first, piuparts and the
verification upgrade its packages to these from its repositories. Last it boots the Linux
archives' programs on their machines' own kernels (but with --no-boot). Every file is the
same, byte for byte, for the same commit: each time stamp is SOURCE_DATE_EPOCH (by default
the last commit's time, or in the source archive the one it carries), each mode is set here,
and the build runs in UTC, in the C.UTF-8 locale, with umask 022. docs/release.md tells more.
"""

import os
import re
import shutil
import tempfile
from dataclasses import dataclass
from pathlib import Path

import boot
import components
import debian
import provenance
import repository
import sbom
import signature
import verify
from common import (
    MAINTAINER,
    ROOT,
    Stop,
    buildinfos,
    changed_releases,
    changes_file,
    commit_files,
    epoch,
    facts,
    first_line,
    machines,
    packages,
    pipe,
    repository_top,
    run,
    say,
    sha256,
    shipped_readme,
    shown,
    source_package as source_files,
    unpack,
    version,
    windows,
)

DIST = ROOT / "dist"
# rpmbuild's settings for the same bytes from the same commit: every time the source's, no
# host named, no links under /usr/lib/.build-id (they would belong to every package with the
# same build), and the programs stripped of their symbols too, which the spec's %install does
# where reports_strip is set (rpm's own strip keeps the symbol table).
RPM_MACROS = [
    "use_source_date_epoch_as_buildtime 1",
    "clamp_mtime_to_source_date_epoch 1",
    "_buildhost reproducible",
    "_build_id_links none",
    "reports_strip 1",
    "_smp_mflags -j4",  # which the source RPM records: the same whatever the machine's cores
]
WORK = ROOT / "build" / "release"
STAGE = WORK / "stage"


@dataclass(frozen=True)
class Release:
    """What the release is: the version that its files carry, why it is a snapshot (or ""),
    SOURCE_DATE_EPOCH, the time stamp of everything, and the maintainer that its packages
    name."""

    name: str
    why: str
    seconds: int
    maintainer: str

    @property
    def top(self):
        """The source archive's top folder, and the name of the files of the source."""
        return f"reports-{self.name}"


@dataclass(frozen=True)
class Built:
    """A binary file of the release: its name in dist/, the build tree whose link maps
    (<program>.map) made its programs, and the root of the C library that its programs load
    (debian.c_library), or None for this machine's, or for static programs."""

    file: str
    tree: Path
    c_library: Path | None = None


def known():
    """The names that the installed packages answer to: their own, qualified by their
    architecture and, for this machine's and for all, without it, and what they provide."""
    native = first_line("dpkg", "--print-architecture")
    names = set()
    listing = run(
        "dpkg-query",
        "--show",
        "--showformat=${db:Status-Status} ${binary:Package} ${Provides}\n",
        output=True,
    )
    for line in listing.splitlines():
        status, package, provides = (line + " ").split(" ", 2)
        if status != "installed":
            continue
        name, _, arch = package.partition(":")
        names.add(package)
        if arch in (native, "all", ""):
            names.add(name)
        names.update(re.findall(r"(?:^|, )([^ ,]+)", provides))
    return names


def lacking(purposes=("needed", "release")):
    """Prints the Debian packages that the release needs and this machine lacks.

    They are those of the README's needed and release lines, or with --all those of every line
    of tools/packages.txt, as CI installs them, that no installed package is, or provides; the
    lines are made from that table, the machine table and the kernel table (tools/setup.cmake).
    """
    wanted = []
    for purpose in purposes:
        wanted += run(
            "cmake", "-D", f"LINE={purpose}", "-P", ROOT / "tools" / "setup.cmake", output=True
        ).split()
    if not (ROOT / ".git").exists() and "git" in wanted:
        wanted.remove("git")  # the source archive is no clone
    names = known()
    return [package for package in dict.fromkeys(wanted) if package not in names]


def keep_maps(folder, names):
    """What shutil.copytree leaves out of a build folder: all but the programs' link maps."""
    return [name for name in names if not name.endswith(".map")]


def build(preset, *options):
    """Builds and tests a preset afresh, in its build tree."""
    run("cmake", "--preset", preset, "--fresh", *options)
    run("cmake", "--build", "--preset", preset, "--parallel")
    run("ctest", "--preset", preset)


def stage(tree, top):
    """Installs <tree> (stripped) into the stage's <top>, beside LICENSE, the README and, in
    licenses/, the copyright file of each package that its programs' link took a part from."""
    folder = STAGE / top
    run("cmake", "--install", tree, "--prefix", folder, "--strip")
    shutil.rmtree(folder / "share" / "doc", ignore_errors=True)
    shutil.copy(ROOT / "LICENSE", folder)
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    (folder / "README.md").write_text(shipped_readme(readme), encoding="utf-8")
    for component in components.linked(sorted(Path(tree).glob("*.map"))):
        (folder / "licenses").mkdir(exist_ok=True)
        shutil.copyfile(component.notice, folder / "licenses" / component.name)
    return folder


def pack(top, suffix, seconds, *, stage=STAGE, dist=DIST):
    """Packs the <stage>'s <top> into <dist>/<top><suffix> (.tar.gz or .zip), with every file's
    time SOURCE_DATE_EPOCH, its owner root, and its mode 644, or 755 for programs and folders;
    the stage is removed."""
    run("chmod", "-R", "u=rwX,go=rX", stage / top)
    entries = sorted(str(path.relative_to(stage)) for path in (stage / top).rglob("*"))
    run("touch", "-h", "-d", f"@{seconds}", stage / top, *(stage / entry for entry in entries))
    archive = dist / f"{top}{suffix}"
    if suffix == ".tar.gz":
        tar = ["tar", "--create", "--format=gnu", "--sort=name", "--owner=0", "--group=0"]
        with open(archive, "wb") as output:
            pipe([*tar, "--numeric-owner", "--directory", stage, top], "gzip", "-9n", stdout=output)
    else:
        # Files only, in sorted order, with no extra fields (owner, Unix times): -D -X.
        files = [entry for entry in entries if not (stage / entry).is_dir()]
        run("zip", "-q", "-9", "-D", "-X", archive, *files, cwd=stage)
    shutil.rmtree(stage)
    say(f"packed {dist.name}/{top}{suffix}")


def release(
    *,
    snapshot,
    boots,
    signing_key=None,
    maintainer=None,
    unsigned=False,
    borrowed=None,
    verifies=True,
    previous=None,
):
    """Makes every release file into dist/, a step after another, each stopping the release
    where it fails."""
    os.umask(0o022)
    if sum(map(bool, (signing_key, unsigned, borrowed))) > 1:
        raise Stop(
            "--signing-key, --unsigned and --signatures-from each say how the release is signed:"
            " give one of them"
        )
    committed()
    equipped()
    made = identity(
        snapshot=snapshot,
        signing_key=signing_key,
        maintainer=maintainer,
        unsigned=unsigned or borrowed,
    )
    signer = signing(made, signing_key, borrowed)
    settle(made)
    earlier = previous_release(previous, signer)
    packaging = build_default(made)
    built = linux_archives(made)
    built += windows_zips(made)
    source_archive(made, packaging)
    scratch = Path(tempfile.mkdtemp(prefix="reports-debian-"))
    sources, native = source_package(made, packaging, scratch)
    rebuilt_bare(native, sources, scratch)
    purged(native, scratch, earlier)
    debs = {first_line("uname", "-m"): native, **cross_packages(made, sources, scratch)}
    built += debs.values()
    built += rpms(made, debs, scratch)
    signed_packages(made, signer)
    changes(made, signer, scratch)
    other_suites(made)
    repositories(made, signer)
    bill(made, sources, built)
    record(made)
    shutil.rmtree(scratch)
    sums()
    keyring = signed(signer)
    if verifies:  # dist/ as users get it (but with --no-verify)
        # None: signed nothing
        verify.main(DIST, keyring=keyring, unsigned=keyring is None, previous=previous)
    else:
        say("dist/ is not verified: --no-verify, for a release to compare with a verified one")
    if boots:  # the Linux archives' programs on their machines' own Debian kernels
        boot.boot(DIST, 600, vetted=verifies, keyring=keyring, unsigned=keyring is None)


def committed():
    """A release is a commit: the source archive is the commit, so the programs must be built
    from nothing else."""
    if (ROOT / ".git").exists():
        changed = run(
            "git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no", output=True
        )
        if changed:
            raise Stop(
                "a release is made from a commit, but these tracked files have changes"
                f" that are not committed:\n{changed}Commit them, or stash them."
            )


def equipped():
    """Every tool, before anything is built."""
    missing = lacking()
    if missing:
        raise Stop(
            "the release needs these Debian packages, which are not installed:"
            f" {' '.join(missing)} (the release line of README.md's \"Building from source\""
            " names them all)"
        )


def identity(*, snapshot, signing_key, maintainer, unsigned):
    """The time stamp of everything, and the version: the release's, or a snapshot's, which
    only --snapshot makes; the key that signs it and the maintainer that it names, which a
    release must have, as its source archive has (.release-maintainer)."""
    changed_releases()
    seconds = epoch()
    os.environ["SOURCE_DATE_EPOCH"] = str(seconds)
    name, why = version(ROOT, seconds)
    if why and not snapshot:
        raise Stop(
            f"this tree is not the release of {facts()['version']}: {why}. Release it as"
            f" RELEASING.md says, or make a snapshot of it, {name}, with --snapshot."
        )
    if not (signing_key or why or unsigned):
        raise Stop(
            f"a release is signed: name the key to sign {name} with, --signing-key FINGERPRINT"
            " (RELEASING.md tells how to make one)"
        )
    if signing_key:
        signature.secret(signing_key)
    return Release(
        name=name, why=why, seconds=seconds, maintainer=maintained(name, why, maintainer)
    )


def maintained(name, why, maintainer):
    """The maintainer of the release <name> (a snapshot where <why>): --maintainer's, or in
    the source archive the one that it carries, or, for a snapshot, the placeholder."""
    carried = ROOT / ".release-maintainer"
    if not maintainer and carried.exists() and not (ROOT / ".git").exists():
        maintainer = carried.read_text(encoding="utf-8").strip()
    if not why and maintainer in (None, facts()["placeholder"]):
        raise Stop(
            f"a release names its maintainer: name who maintains {name}, --maintainer"
            ' "Name <address>", as the packages name them, not the placeholder (RELEASING.md)'
        )
    if not maintainer:
        maintainer = facts()["placeholder"]
        say(f"the packages name a placeholder, {maintainer}, as their maintainer: no --maintainer")
    if not MAINTAINER.fullmatch(maintainer):
        raise Stop(
            f"the maintainer {maintainer} is no maintainer: Name <address>, as Debian names one"
        )
    return maintainer


def settle(made):
    """The environment that every build runs in, and dist/ and the work folder, empty."""
    os.environ.update(TZ="UTC", LC_ALL="C.UTF-8")  # UTF-8, for a path with letters beyond ASCII
    for variable in ("LANGUAGE", "DESTDIR", "CMAKE_GENERATOR", "REPORTS_MACHINE"):
        os.environ.pop(variable, None)
    for variable in [name for name in os.environ if name == "LANG" or name.startswith("LC_")]:
        if variable != "LC_ALL":  # which a .buildinfo records, and LC_ALL overrides
            os.environ.pop(variable)
    say(f"reports {made.name}, every time stamp {made.seconds} (SOURCE_DATE_EPOCH)")
    for folder in (DIST, WORK):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)


def previous_release(previous, signer):
    """The release that --previous names, vetted as verify vets it (verify.earlier), by the
    public key of the release's signer, or else by KEYS, which piuparts upgrades from: None
    without --previous."""
    if not previous:
        return None
    keyring = ROOT / "KEYS"
    if signer.key:
        keyring = WORK / "signer.gpg"
        signature.public_key(signer.key, keyring)
    earlier = verify.earlier(
        previous, WORK / "previous", keyring=keyring if keyring.exists() else None
    )
    say(f"upgrades from {earlier.version} (--previous): its signature, sums and repositories hold")
    return earlier


def build_default(made):
    """The default preset's build, which makes the packaging of the source package and the RPM
    spec; returns the folder of the packaging."""
    build(
        "default",
        "-D",
        f"REPORTS_SNAPSHOT={made.name if made.why else ''}",
        "-D",
        f"REPORTS_MAINTAINER={made.maintainer}",
    )
    return ROOT / "build" / "default" / "packaging"


def linux_archives(made):
    """Linux: one archive for each machine, statically linked. The one for this machine is
    benchmarked too, held to the budgets of bench/budgets.txt."""
    this_machine = first_line("uname", "-m")
    built = []
    run("cmake", "--build", "--preset", "default", "--target", "bench-tools")
    for machine in machines():
        os.environ["REPORTS_MACHINE"] = machine
        tree = ROOT / "build" / f"linux-{machine}"
        build("linux", "-D", f"REPORTS_BENCH_TOOLS={ROOT}/build/default/bench")
        if machine == this_machine:
            if not (tree / "bench").exists():
                raise Stop(
                    f"the linux build for {machine}, this machine, has no benchmark: its"
                    " CMAKE_SYSTEM_PROCESSOR is not this machine's"
                )
            run("cmake", "--build", "--preset", "linux", "--target", "bench")
        top = f"{made.top}-linux-{machine}"
        stage(tree, top)
        pack(top, ".tar.gz", made.seconds)
        built.append(Built(f"{top}.tar.gz", tree))
    del os.environ["REPORTS_MACHINE"]
    return built


def windows_zips(made):
    """Windows: one zip for each machine, the .exe files at its top."""
    built = []
    for machine, row in windows().items():
        build(row["preset"])
        top = f"{made.top}-windows-{machine}"
        folder = stage(ROOT / "build" / row["preset"], top)
        for program in sorted((folder / "bin").glob("*.exe")):
            shutil.copy(program, folder)
        shutil.rmtree(folder / "bin")
        shutil.rmtree(folder / "share", ignore_errors=True)
        pack(top, ".zip", made.seconds)
        built.append(Built(f"{top}.zip", ROOT / "build" / row["preset"]))
    return built


def source_archive(made, packaging):
    """The source: the commit's files (or, outside git, this tree's), its time stamp, its
    version, its commit, its maintainer, and the RPM spec, for rpmbuild -tb."""
    commit_files(ROOT, STAGE / made.top)
    (STAGE / made.top / ".source-date-epoch").write_text(f"{made.seconds}\n")
    (STAGE / made.top / ".release-version").write_text(f"{made.name}\n")
    (STAGE / made.top / ".release-commit").write_text(f"{provenance.commit(ROOT)}\n")
    (STAGE / made.top / ".release-maintainer").write_text(f"{made.maintainer}\n")
    shutil.copy(packaging / "reports.spec", STAGE / made.top)
    pack(made.top, ".tar.gz", made.seconds)


def source_package(made, packaging, scratch):
    """The Debian source package, whose upstream tarball is the source archive, and the .deb
    of this machine, which dpkg-buildpackage builds from it as Debian does, in <scratch>, and
    the record of that build, its .buildinfo. Returns the names of the source package's
    files, and the .deb."""
    files, tree = debian.source_package(DIST / f"{made.top}.tar.gz", packaging / "debian", scratch)
    for file in files[:4]:
        shutil.copy(scratch / file, DIST)
    provenance.copy_buildinfo(scratch / files[4], DIST / files[4], made.seconds)
    say(f"made the source package {files[0]} and, from it, {files[3]}")
    return files[:3], Built(files[3], tree)


def rebuilt_bare(native, sources, scratch):
    """The .deb again, built in a bare root of this machine's suite, as Debian's build daemons
    build it: the same files, with the same bytes, as the root has the suite's newest
    packages, which an up-to-date machine has too."""
    deb = native.file
    if not debian.can_make_roots():
        say(
            f"{deb}: not built again in a bare root, which mmdebstrap makes as root, or with"
            " newuidmap (package uidmap) and subordinate ids in /etc/subuid only"
        )
        return
    bare = debian.bare_build(scratch, [*sources, deb])
    unlike = verify.differences(scratch / deb, bare, scratch / "compared")
    if unlike:
        raise Stop(
            f"{deb}, built in a bare root, is not as built here: {' '.join(unlike)} (where"
            " this machine's packages are older than its suite's, upgrade them)"
        )
    say(
        f"{deb}: the same files, with the same bytes, from a bare root, where its"
        " autopkgtest passed"
    )


def purged(native, scratch, earlier):
    """This machine's .deb installed, removed and purged by piuparts, in a minimal root, which
    must be as it was, and, with --previous (<earlier>, a verify.Previous), upgraded from that
    release's: piuparts runs as root alone."""
    if os.geteuid() != 0:
        say(f"{native.file}: piuparts does not run, as it runs as root alone")
        return
    debian.piuparts(
        scratch,
        DIST / native.file,
        earlier and earlier.repository,
        keyring=earlier and earlier.keyring,
    )
    upgraded = f", and upgrades it from {earlier.version}" if earlier else ""
    say(
        f"{native.file}: piuparts installs, removes and purges it, leaving nothing behind{upgraded}"
    )


def cross_packages(made, sources, scratch):
    """The .deb of every other machine, cross-built from the source package against its own
    Debian's C library, and its .buildinfo: {machine: its .deb}, in the machine table's
    order."""
    this_machine = first_line("uname", "-m")
    debs = {}
    for machine, (deb, _) in packages(made.name).items():
        if machine == this_machine:
            continue
        row = machines()[machine]
        root = debian.c_library(row)
        built_deb, buildinfo, tree = debian.cross_package(scratch, sources[0], row, root)
        shutil.copy(built_deb, DIST)
        provenance.copy_buildinfo(buildinfo, DIST / buildinfo.name, made.seconds)
        debs[machine] = Built(deb, tree, root)
        say(f"made {deb} from {sources[0]} with dpkg-buildpackage --host-arch={row['arch']}")
    return debs


def rpms(made, debs, scratch):
    """The RPMs, which rpmbuild -tb builds from the source archive's spec, as an RPM-based
    distribution builds it, for this machine, and with --target, cross-built as the .debs
    are, for the others (<debs>, whose C library they load): in the order of <debs>."""
    return [rpm(made, machine, deb, scratch) for machine, deb in debs.items()]


def rpm(made, machine, deb, scratch):
    """The RPM of <machine>, whose programs load the C library of its .deb, <deb>, built by
    rpmbuild -tb in a folder of <scratch>: the same RPM in any folder, where rpmbuild -ta's
    would carry the digest of the source RPM beside it, which records the folder. Its packager
    is the packages' maintainer, and rpmlint finds nothing in it or in its source RPM, which
    rpmbuild -ts makes beside it."""
    package = packages(made.name)[machine][1]
    row = machines()[machine]
    cross, environment = [], dict(os.environ)
    if machine != first_line("uname", "-m"):
        cross = [
            f"--target={row['rpm']}-linux",
            f"--define=__strip {row['triple']}-strip",
            f"--define=__objdump {row['triple']}-objdump",
        ]
        environment.update(
            CMAKE_TOOLCHAIN_FILE=str(ROOT / "cmake" / "toolchains" / "linux-glibc.cmake"),
            REPORTS_MACHINE=machine,
        )
    topdir = scratch / f"rpmbuild-{row['rpm']}"  # no space, which rpmbuild takes in no path
    topdir.mkdir()
    archive = shutil.copy(DIST / f"{made.top}.tar.gz", topdir)
    options = [
        "--nodeps",  # this machine's packages are dpkg's, which rpm does not see
        "--noclean",  # the link maps of the build, for the bill of materials
        *cross,
        *(f"--define={macro}" for macro in RPM_MACROS),
        f"--define=_topdir {topdir}",
        f"--define=packager {made.maintainer}",
        archive,
    ]
    output = shown("rpmbuild", "-tb", *options, env=environment)
    tree = topdir / "BUILD" / made.top / "rpm-build"
    debian.tests_held(output, debian.listed_tests(tree), f"the %check of {package}")
    run("rpmbuild", "-ts", *options, env=environment)
    built_rpm = next((topdir / "RPMS").rglob(package))
    shutil.copy(built_rpm, DIST)
    maps = scratch / f"rpm-maps-{row['rpm']}"
    shutil.copytree(tree, maps, ignore=keep_maps)
    findings = rpmlint(built_rpm, *(topdir / "SRPMS").glob("*.src.rpm"))
    shutil.rmtree(topdir)
    clean(package, findings)
    say(f"made {package} with rpmbuild -tb from {made.top}.tar.gz's spec")
    return Built(package, maps, deb.c_library)


def clean(package, findings):
    """Fails where rpmlint's <findings> in <package> and its source package are not none: it
    exits 0 on warnings, and its summary tells."""
    if " 0 errors, 0 warnings" not in findings:
        raise Stop(f"rpmlint finds this in {package} and its source package:\n{findings}")


def rpmlint(*files):
    """What rpmlint finds in <files>, and its summary, which tells: it exits 0 on warnings."""
    return run(
        "rpmlint",
        "--config",
        ROOT / "tools" / "rpmlint.toml",
        *files,
        output=True,
        check=False,
    )


def repositories(made, signer):
    """The apt and rpm-md repositories of every package, signed by the release's key
    (repository.py), packed into dist/: for a rebuild, each signature taken from the
    repositories of the release that it borrows from, where what it signs is the same."""
    sign = None
    if signer.key:
        sign = repository.signer(signer.key, signer.seconds)
    elif signer.borrowed:
        borrowed = WORK / "borrowed-repository"
        archive = signer.borrowed / f"{repository_top(made.name)}.tar.gz"
        if archive.is_file():
            unpack(archive, borrowed)
        sign = repository.borrowing(borrowed, made.name)
    repository.make(STAGE, DIST, made.name, made.seconds, sign)
    pack(repository_top(made.name), ".tar.gz", made.seconds)


def bill(made, sources, built):
    """The bill of materials: each file, what it holds, and the components that the links of
    its programs took a part of."""
    sbom.write(
        sbom=DIST / f"{made.top}.spdx.json",
        dist=DIST,
        version=made.name,
        scratch=WORK / "sbom",
        source=f"{made.top}.tar.gz",
        sources=sources,
        built=built,
        repository=f"{repository_top(made.name)}.tar.gz",
    )


def record(made):
    """The provenance of every file made so far: an in-toto statement, written before the sums,
    which list it, so that the signature covers it."""
    provenance.write(
        dist=DIST,
        version=made.name,
        snapshot=bool(made.why),
        seconds=made.seconds,
        maintainer=made.maintainer,
        buildinfos=list(buildinfos(made.name).values()),
    )
    say(f"recorded the build of every file in {provenance.name(made.name)}")


def sums():
    """The sums, in the form sha256sum -c reads."""
    files = sorted(entry.name for entry in DIST.iterdir())
    (DIST / "SHA256SUMS").write_text("".join(f"{sha256(DIST / file)}  {file}\n" for file in files))


@dataclass(frozen=True)
class Signer:
    """Who signs the release: gpg's secret key <key>, at <seconds>, the time that
    signature.signing_time gives it; or no one (None); or, for a rebuild, nothing, but each
    file whose own form here is the one that the release <borrowed> signed takes its signed
    form from there."""

    key: str | None = None
    seconds: int = 0
    borrowed: Path | None = None

    def sign(self, path, how):
        """Signs <path> in place <how> (signature.clearsign or rpmsign), or borrows its
        signed form."""
        if self.key:
            how(path, self.key, self.seconds)
        elif self.borrowed:
            shipped = self.borrowed / path.name
            if shipped.is_file() and signature.signed_content(shipped) == signature.signed_content(
                path
            ):
                shutil.copyfile(shipped, path)
            else:
                say(f"{path.name} is not signed: what {shipped} signs is not the same")


def signing(made, key, borrowed):
    """The release's signer (Signer) of --signing-key <key>, or --signatures-from <borrowed>,
    a release that is not dist/, which the release empties."""
    if key:
        return Signer(key=key, seconds=signature.signing_time(key, made.seconds))
    if not borrowed:
        return Signer()
    folder = Path(borrowed).resolve()
    if folder == DIST.resolve() or not (folder / "SHA256SUMS").is_file():
        raise Stop(
            f"--signatures-from {borrowed} names no release to take signatures from: a folder"
            " with its SHA256SUMS, and not dist/, which the release makes anew"
        )
    return Signer(borrowed=folder)


def signed_packages(made, signer):
    """Each file that Debian's and rpm's tools check the signature of, signed, as debsign and
    rpmsign sign them: the .buildinfo files and the .dsc clear-signed, and each RPM."""
    for file in [*buildinfos(made.name).values(), source_files(made.name)[0]]:
        signer.sign(DIST / file, signature.clearsign)
    for _, rpm_file in packages(made.name).values():
        signer.sign(DIST / rpm_file, signature.rpmsign)
    if signer.key:
        say(f"signed the .dsc, each .buildinfo and each RPM with the key {signer.key}")


def changes(made, signer, scratch):
    """The .changes of the source package and every .deb, as dpkg-genchanges writes it of
    dist/'s files, which lists each with its sums, clear-signed as the .dsc is; lintian finds
    nothing in it and what it lists."""
    debs = [deb for deb, _ in packages(made.name).values()]
    file = debian.changes(scratch / made.top, DIST, [*debs, *buildinfos(made.name).values()])
    signer.sign(file, signature.clearsign)
    run(*debian.LINTIAN, file.name, cwd=DIST)
    say(f"made {file.name}, the .changes of the source package and every .deb")


def other_suites(made):
    """lintian and the autopkgtest in a root of each other Debian suite that the machine table
    names (riscv64's trixie), as there, on the .changes and this machine's .deb."""
    suites = sorted(
        {row["suite"] for row in machines().values()} - {"installed", debian.codename()}
    )
    if not suites:
        return
    if not debian.can_make_roots():
        say(f"lintian and the autopkgtest do not run in {', '.join(suites)}: no root can be made")
        return
    debs = [deb for deb, _ in packages(made.name).values()]
    native = packages(made.name)[first_line("uname", "-m")][0]
    files = [changes_file(made.name), source_files(made.name)[0], native]
    files += [*source_files(made.name)[1:], *(deb for deb in debs if deb != native)]
    files += buildinfos(made.name).values()
    for suite in suites:
        debian.checked_in(suite, DIST, files)
        say(f"lintian and the autopkgtest pass in {suite} too, in a root of its own")


def signed(signer):
    """The signature of the sums, by the release's key; returns the keyring of its public key,
    which the verification checks it against, or None where nothing is signed."""
    if signer.borrowed:
        shipped = signer.borrowed / signature.NAME
        if (
            shipped.exists()
            and (DIST / "SHA256SUMS").read_bytes() == (signer.borrowed / "SHA256SUMS").read_bytes()
        ):
            shutil.copyfile(shipped, DIST / signature.NAME)
        return None
    if not signer.key:
        say("SHA256SUMS is not signed: no --signing-key")
        return None
    signature.sign(DIST / "SHA256SUMS", signer.key, signer.seconds)
    keyring = WORK / "keyring.gpg"
    signature.public_key(signer.key, keyring)
    say(f"signed SHA256SUMS with the key {signer.key}")
    return keyring
