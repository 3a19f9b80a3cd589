# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's part clients: apt and dnf install the release's packages from its
repositories (repository.py) as users do, by the README's own lines, in bare roots of Debian,
upgrade them from the previous release's with --previous, and refuse each tampered form of
them, with their own messages.

Each root is made once by mmdebstrap and kept (debian.cached_root), and each run takes its
steps in a fresh copy of it (debian.in_root, root-steps.sh): apt in a root of each suite of
the repository, with this machine's architecture and one other machine's as a foreign one,
whose programs qemu-user runs; dnf in a root of this machine's suite with Debian's dnf and
rpm, set up as an RPM-based system is (root-rpm.sh). apt's roots lose Debian's sources
before the steps, so that apt reads the release's repository alone, with no network.
"""

import concurrent.futures
import functools
import re
import shlex
import shutil
import subprocess
import time
from dataclasses import dataclass, field
from pathlib import Path

import debian
import faults
import repository
import signature
from check_packages import LOCALES
from common import (
    ROOT,
    Stop,
    emulator,
    facts,
    machines,
    packages,
    repository_top,
    rpm_version,
    run,
    say,
    tail,
)

# The other machine whose .deb apt installs in the root of this machine's, as a foreign
# architecture, and whose programs qemu-user runs there, the root being their root: the first
# of these that is not this machine. binfmt_misc, which would run them in the root as they
# are, is this machine's kernel's, and neither here nor on CI is it sure to be set up.
FOREIGN = ("aarch64", "x86_64")
# What the user answers each question of apt's and dnf's: yes, to the install and to the key.
ANSWERS = "y\n" * 8
# What says which version of the package is installed, for which machine, by client.
QUERIES = {
    "apt": "dpkg-query --show --showformat='${Version} ${Architecture}' reports",
    "dnf": "rpm --query --queryformat='%{VERSION}-%{RELEASE}.%{ARCH}' reports",
}
# The folder of the steps in the root, where the release's files are put before they run.
WORK = "/tmp/work"
# Where the part plants each fault in a copy of the repository, in the root.
FAULTS = f"{WORK}/faults"


@dataclass(frozen=True)
class Step:
    """What the part does in a root: a shell script, run in the root ("root"), at a terminal
    there ("terminal"), or here with the root's path as its $1 ("host"); what it does, for a
    failure's message; what it must leave in the root's out/ folder, [(file, what it holds,
    its bytes)]; and, for a refusal, the fragments of the client's message by which it must
    refuse, by the name of the verifier that apt uses ("" for any)."""

    name: str
    how: str
    script: str
    what: str
    leaves: list = field(default_factory=list)
    refused: dict | None = None


@dataclass
class Root:
    """A root that the part runs its steps in: what it is, for a failure's message, the
    client, the suite, what makes its tarball, or finds it made (debian.cached_root, run as
    the roots run, at once), and the folder of what the steps read there."""

    where: str
    client: str
    suite: str
    tarball: object
    work: Path
    steps: list = field(default_factory=list)


def clients(v):
    """The part: apt in a root of each suite, dnf in one root, each installing, upgrading and
    refusing as users see them do."""
    started, failed = time.monotonic(), list(v.failures)
    archive = f"{repository_top(v.version)}.tar.gz"
    unpacked = v.folder(archive, repository_top(v.version))
    if unpacked is None:
        return
    if v.signer is None or not v.signer.key:
        say("the repositories are unsigned, which apt and dnf refuse: neither installs from them")
        return
    if not debian.can_make_roots():
        say("apt and dnf do not install from the repositories: mmdebstrap cannot make roots here")
        return
    if v.previous is None:
        say(
            "no upgrade is tested: no --previous names the release before this one, whose"
            " repositories apt and dnf would upgrade from"
        )
    lines = {client: readme_lines(ROOT / "README.md", client) for client in ("apt", "dnf")}
    shared = v.scratch / "clients"
    shared.mkdir()
    release_keys(v, shared)
    other = faults.Key(shared / "another", "another")  # a throw-away key, as the cases make
    try:
        roots = [
            *(apt_root(v, suite, lines["apt"], unpacked, shared, other) for suite in suites()),
            dnf_root(v, lines["dnf"], unpacked, shared, other),
        ]
    finally:
        other.close()
    with concurrent.futures.ThreadPoolExecutor(len(roots)) as pool:
        ran = list(pool.map(lambda root: run_root(v, root), roots))
    for root, out in zip(roots, ran):
        if out:
            judge(v, root, out)
    took = f"{len(roots)} roots, {time.monotonic() - started:.0f} s"
    if v.failures == failed:
        upgrade = ", upgrade" if v.previous else ""
        say(f"apt and dnf install{upgrade} and refuse as they must: {took}")
    else:
        say(f"apt and dnf did not all do as they must: {took}")


def suites():
    """The apt repository's suites, each of which apt installs from in a root of its own."""
    return [suite.codename for suite in repository.suites()]


@dataclass(frozen=True)
class Lines:
    """The README's lines for a client: the block that adds the repository and installs, its
    line that unpacks the repository's archive, and the commands for a later release, which
    empty the folder and upgrade."""

    block: str
    unpack: str
    later: tuple


def readme_lines(readme, client):
    """The lines of <readme>'s Installing section for <client> ("apt" or "dnf"): its ```sh
    block that ends in `<client> install reports`, the line of it that unpacks the
    repository's archive (reports-V-repository.tar.gz, V the version that the README names),
    and the section's `...` spans that remove the folder's contents and upgrade with
    <client>. Raises Stop where it does not find each once."""
    text = Path(readme).read_text(encoding="utf-8")
    section = re.search(r"(?ms)^## Installing\n(.*?)(?=^## |\Z)", text)
    if not section:
        raise Stop(f"{readme.name} has no section ## Installing, whose lines apt and dnf run")
    blocks = re.findall(r"(?ms)^```sh\n(.*?)^```$", section[1])
    found = [block for block in blocks if re.search(rf"\b{client} install reports\n\Z", block)]
    archive = f"{repository_top(facts()['version'])}.tar.gz"
    unpacking = [line for block in found for line in block.splitlines() if archive in line]
    prose = " ".join(re.sub(r"(?ms)^```.*?^```$", "", section[1]).split())
    spans = re.findall(r"`([^`]+)`", prose)
    later = (
        [span for span in spans if re.match(r"(sudo )?rm -rf /", span)],
        [span for span in spans if re.search(rf"\b{client} upgrade\b", span)],
    )
    if len(found) != 1 or len(unpacking) != 1 or any(len(spans) != 1 for spans in later):
        raise Stop(
            f"{readme.name}'s Installing section does not give {client}'s lines once each: a"
            f" ```sh block that ends in `{client} install reports` ({len(found)}), its line"
            f" that unpacks {archive} ({len(unpacking)}), and, for a later release, a `...`"
            f" that empties the folder ({len(later[0])}) and one that runs `{client} upgrade`"
            f" ({len(later[1])})"
        )
    return Lines(found[0], unpacking[0], (later[0][0], later[1][0]))


def as_run(text, version, suite=None):
    """The README's lines <text> as they run in a root, as root: of the release <version>'s
    archive, and for <suite>, where the README's lines name the repository's first."""
    text = text.replace(
        f"{repository_top(facts()['version'])}.tar.gz", f"{repository_top(version)}.tar.gz"
    )
    text = re.sub(r"\bsudo ", "", text)
    if suite:
        text = re.sub(rf"\b{suites()[0]}\b", suite, text)
    return text if text.endswith("\n") else f"{text}\n"


def release_keys(v, folder):
    """reports-keys.gpg and KEYS in <folder>: the keys of the keyring that the release was
    verified by, binary and armoured, as the README has the user take them from KEYS, which
    holds every key that signs the project's releases: a previous release's too, where
    another key signed it."""
    home = folder / "gnupg"
    home.mkdir(mode=0o700)
    with faults.environment(GNUPGHOME=home):
        run("gpg", "--batch", "--quiet", "--import", v.keyring, stderr=subprocess.DEVNULL)
        for name, armour in (("reports-keys.gpg", []), ("KEYS", ["--armor"])):
            with open(folder / name, "wb") as output:
                run("gpg", "--batch", *armour, "--export", stdout=output)


def work_folder(v, name, shared):
    """The folder, <name>, of what a root's steps read: the release's repository archive, and
    the previous release's, the release's keys, and out/, where the steps leave their
    output."""
    work = shared / name / "work"
    (work / "steps").mkdir(parents=True)
    (work / "out").mkdir()
    (work / "faults").mkdir()
    (work / "answers").write_text(ANSWERS)
    archive = f"{repository_top(v.version)}.tar.gz"
    shutil.copyfile(v.dist / archive, work / archive)
    for key in ("reports-keys.gpg", "KEYS"):
        shutil.copyfile(shared / key, work / key)
    if v.previous:
        top = repository_top(v.previous.version)
        run("tar", "-czf", work / f"{top}.tar.gz", "-C", v.previous.repository.parent, top)
    return work


def programs_run(arch):
    """The shell lines that run each installed program, leaving its report in
    out/report-<arch>-<program>."""
    return "".join(f"{program} >out/report-{arch}-{program}\n" for program in facts()["programs"])


def reports_left(arch):
    """What programs_run leaves: each program's report, as the case table expects it."""
    return [
        (
            f"report-{arch}-{program}",
            f"the report of {program} ({arch})",
            (ROOT / "tests" / "expected" / program).read_bytes(),
        )
        for program in facts()["programs"]
    ]


def man_pages():
    """Each program's page in each language, as man -w must find it: (the file of out/ that
    has what it finds, the program, the locale of its language, or None for English, and the
    page)."""
    found = []
    for program in facts()["programs"]:
        found.append((f"man-{program}", program, None, f"/usr/share/man/man1/{program}.1.gz"))
        for code in facts()["languages"]:
            page = f"/usr/share/man/{code}/man1/{program}.1.gz"
            found.append((f"man-{code}-{program}", program, LOCALES[code], page))
    return found


def installing(v, lines, client, suite=None):
    """The steps that install the release's package by the README's <lines> for <client>
    (in <suite>, for apt): with --previous, the previous release's first, which must be
    installed, then this one's in its place, as the README says for a later release."""
    query = QUERIES[client]
    how = "root" if client == "apt" else "terminal"
    if not v.previous:
        return [Step("install", how, as_run(lines.block, v.version, suite), "the README's lines")]
    remove, upgrade = lines.later
    return [
        Step(
            "install-previous",
            how,
            as_run(lines.block, v.previous.version, suite),
            f"the README's lines, of the previous release, {v.previous.version}",
        ),
        Step(
            "installed-previous",
            "root",
            f"{query} >out/installed-previous\n",
            "the query of the package installed",
            [
                (
                    "installed-previous",
                    "the package installed",
                    installed(v.previous.version, client, machines()[v.this_machine]),
                )
            ],
        ),
        Step(
            "upgrade",
            how,
            as_run(f"{remove}\n{lines.unpack}\n{upgrade}", v.version, suite),
            "the README's lines for a later release",
        ),
    ]


def installed(version, client, machine):
    """What apt's or dnf's query (QUERIES) says of the package of <version> installed for
    <machine>, a row of the machine table."""
    if client == "apt":
        return f"{version}-1 {machine['arch']}".encode()
    return f"{rpm_version(version)}-1.{machine['rpm']}".encode()


def apt_root(v, suite, lines, unpacked, shared, other):
    """apt's root of <suite>, and its steps: the README's lines, the programs and their
    pages, the foreign machine's package, and each refusal."""
    here = machines()[v.this_machine]
    foreign = next(machines()[name] for name in FOREIGN if name != v.this_machine)
    tarball = functools.partial(
        debian.cached_root,
        "clients",
        suite,
        ["man-db", "locales", *(f"{name}:{foreign['arch']}" for name in debian.C_LIBRARY)],
        "apt",
        architectures=(here["arch"], foreign["arch"]),
    )
    work = work_folder(v, f"apt-{suite}", shared)
    root = Root(f"apt in a root of {suite}", "apt", suite, tarball, work)
    locales = "".join(
        f"localedef --inputfile={name.split('.')[0]} --charmap={name.split('.')[1]} {name}\n"
        for name in (LOCALES[code] for code in facts()["languages"])
    )
    root.steps.append(
        Step(
            "bare",
            "root",
            # apt's own verifier of signatures: Sequoia's sqv where it is installed (Debian 13's
            # apt), else gpgv, each with messages of its own.
            "rm -f /etc/apt/sources.list /etc/apt/sources.list.d/*\n"
            f"{locales}"
            "if test -x /usr/bin/sqv; then echo sqv; else echo gpgv; fi >out/verifier\n",
            "the root's setting up",
        )
    )
    root.steps += installing(v, lines, "apt", suite)
    query = QUERIES["apt"]
    pages = "".join(
        f"{f'LANG={locale} ' if locale else ''}man -w {program} >out/{name}\n"
        for name, program, locale, _ in man_pages()
    )
    root.steps.append(
        Step(
            "installed",
            "root",
            f"{query} >out/installed\n{programs_run(here['arch'])}{pages}",
            "the programs installed, and man",
            [
                ("installed", "the package installed", installed(v.version, "apt", here)),
                *reports_left(here["arch"]),
                *(
                    (
                        name,
                        f"the page that man -w finds of {program} in {locale or 'English'}",
                        f"{page}\n".encode(),
                    )
                    for name, program, locale, page in man_pages()
                ),
            ],
        )
    )
    qemu = shlex.join(emulator(foreign))
    root.steps += [
        Step(
            "foreign",
            "root",
            f"apt install reports:{foreign['arch']}\n{query} >out/installed-{foreign['arch']}\n",
            f"apt install reports:{foreign['arch']}",
            [
                (
                    f"installed-{foreign['arch']}",
                    f"the package installed for {foreign['arch']}",
                    installed(v.version, "apt", foreign),
                )
            ],
        ),
        Step(
            "foreign-reports",
            "host",
            "".join(
                f'{qemu} -L "$1" "$1/usr/bin/{program}"'
                f' >"$1{WORK}/out/report-{foreign["arch"]}-{program}"\n'
                for program in facts()["programs"]
            ),
            f"the {foreign['arch']} programs, under {qemu}",
            reports_left(foreign["arch"]),
        ),
    ]
    root.steps += apt_refusals(v, suite, here["arch"], unpacked, work, other)
    return root


def apt_refusals(v, suite, arch, unpacked, work, other):
    """The refusals of apt update: the repository with its Packages changed after it was
    signed, the repository signed by another key, and the .sources naming another key. Each
    reads its own sources and lists, apart from the system's."""
    changed = work / "faults" / "changed" / "apt"
    shutil.copytree(unpacked / "apt", changed)
    index = changed / "dists" / suite / "main" / f"binary-{arch}" / "Packages"
    text = index.read_text(encoding="utf-8")
    index.write_text(re.sub(r"(?m)^(Version: .*)$", r"\1.1", text, count=1), encoding="utf-8")
    repository.compressed(index)
    signed = work / "faults" / "signed" / "apt"
    shutil.copytree(unpacked / "apt", signed)
    release = signed / "dists" / suite / "Release"
    with faults.environment(GNUPGHOME=other.home):
        sign = repository.signer(other.fingerprint, v.epoch)
        sign(release, release.with_name("InRelease"), "clear")
        sign(release, release.with_name("Release.gpg"), "detached")
    shutil.copyfile(other.keyring, work / "faults" / "another.gpg")
    release_key = v.signer.subkey or v.signer.key
    cases = [
        (
            "changed",
            f"file:{FAULTS}/changed/apt",
            "/etc/apt/keyrings/reports.gpg",
            "the repository whose Packages changed after it was signed",
            {
                "": [
                    f"Failed to fetch file:{FAULTS}/changed/apt/dists/{suite}/main/binary-{arch}"
                    "/Packages.xz  Hash Sum mismatch"
                ]
            },
        ),
        (
            "signed",
            f"file:{FAULTS}/signed/apt",
            "/etc/apt/keyrings/reports.gpg",
            "the repository signed by another key",
            unsigned_by(f"file:{FAULTS}/signed/apt", suite, other.fingerprint),
        ),
        (
            "signed-by",
            "file:/srv/reports/apt",
            f"{FAULTS}/another.gpg",
            "the repository where Signed-By names another key",
            unsigned_by("file:/srv/reports/apt", suite, release_key),
        ),
    ]
    steps = []
    for name, uri, keyring, what, refused in cases:
        parts = work / "faults" / name / "parts"
        parts.mkdir(parents=True)
        (parts / "reports.sources").write_text(
            "".join(
                f"{key}: {value}\n"
                for key, value in (
                    ("Types", "deb"),
                    ("URIs", uri),
                    ("Suites", suite),
                    ("Components", repository.COMPONENT),
                    ("Signed-By", keyring),
                )
            )
        )
        lists = f"{FAULTS}/{name}/lists"
        steps.append(
            Step(
                f"refuse-{name}",
                "root",
                f"mkdir -p {lists}/partial\n"
                "apt update -o Dir::Etc::SourceList=/dev/null"
                f" -o Dir::Etc::SourceParts={FAULTS}/{name}/parts -o Dir::State::Lists={lists}\n",
                what,
                refused=refused,
            )
        )
    return steps


def unsigned_by(uri, suite, key):
    """apt's refusal of a repository whose InRelease is signed by <key>, which the key that
    Signed-By names is not, by each verifier: gpgv names its long key ID, sqv its
    fingerprint."""
    unsigned = f"The repository '{uri} {suite} InRelease' is not signed."
    return {
        "gpgv": [f"NO_PUBKEY {key[-16:]}", unsigned],
        "sqv": [f"Missing key {key}, which is needed to verify signature.", unsigned],
    }


def dnf_root(v, lines, unpacked, shared, other):
    """dnf's root, of this machine's suite, and its steps: the README's lines, the programs,
    each package's signature as rpm checks it with the key imported, and each refusal."""
    here = machines()[v.this_machine]
    suite = debian.codename()
    tarball = functools.partial(
        debian.cached_root, "clients-dnf", suite, ["dnf", "rpm"], "apt", "root-rpm.sh"
    )
    work = work_folder(v, "dnf", shared)
    root = Root(f"dnf in a root of {suite}", "dnf", suite, tarball, work)
    root.steps += installing(v, lines, "dnf")
    query = QUERIES["dnf"]
    rpms = [rpm for _, rpm in packages(v.version).values()]
    checked = "".join(f"/srv/reports/rpm/{rpm}: digests signatures OK\n" for rpm in rpms)
    root.steps += [
        Step(
            "installed",
            "root",
            f"{query} >out/installed\n{programs_run(here['arch'])}"
            f"rpm --checksig {' '.join(shlex.quote(f'/srv/reports/rpm/{rpm}') for rpm in rpms)}"
            " >out/checksig\n",
            "the programs installed, and rpm --checksig of each package",
            [
                ("installed", "the package installed", installed(v.version, "dnf", here)),
                *reports_left(here["arch"]),
                ("checksig", "rpm's check of each package", checked.encode()),
            ],
        ),
        # The refusals install into a system without it, which has the key already.
        Step("remove", "root", "rpm --erase reports\n", "rpm --erase reports"),
    ]
    root.steps += dnf_refusals(v, unpacked, work, other)
    return root


def dnf_refusals(v, unpacked, work, other):
    """The refusals of dnf install: the repository whose repomd.xml changed after it was
    signed, and the package signed by another key, its metadata made anew, which the repository's
    own check would refuse first, so that its .repo checks the packages' signatures
    alone."""
    changed = work / "faults" / "repomd" / "rpm"
    shutil.copytree(unpacked / "rpm", changed)
    repomd = changed / "repodata" / "repomd.xml"
    text = repomd.read_text(encoding="utf-8")
    repomd.write_text(
        re.sub(
            r"<revision>([0-9]+)</revision>",
            lambda m: f"<revision>{int(m[1]) + 1}</revision>",
            text,
        ),
        encoding="utf-8",
    )
    signed = work / "faults" / "package" / "rpm"
    shutil.copytree(unpacked / "rpm", signed)
    rpm = signed / packages(v.version)[v.this_machine][1]
    run("rpmsign", "--delsign", rpm, stdout=subprocess.DEVNULL)
    with faults.environment(GNUPGHOME=other.home):
        signature.rpmsign(rpm, other.fingerprint, v.epoch)
    shutil.rmtree(signed / "repodata")
    run("createrepo_c", "--quiet", "--no-database", "--simple-md-filenames", ".", cwd=signed)
    cases = [
        (
            "repomd",
            1,
            "the repository whose repomd.xml changed after it was signed",
            {"": ["repomd.xml GPG signature verification error: Bad GPG signature"]},
        ),
        ("package", 0, "the package signed by another key", {"": ["GPG check FAILED"]}),
    ]
    steps = []
    for name, repository_check, what, refused in cases:
        repos = work / "faults" / name / "repos"
        repos.mkdir()
        (repos / "reports.repo").write_text(
            f"[reports-{name}]\nname=reports\nbaseurl=file://{FAULTS}/{name}/rpm\ngpgcheck=1\n"
            f"repo_gpgcheck={repository_check}\n"
            "gpgkey=file:///etc/pki/rpm-gpg/RPM-GPG-KEY-reports\n"
        )
        steps.append(
            Step(
                f"refuse-{name}",
                "terminal",
                f"dnf --setopt=reposdir={FAULTS}/{name}/repos"
                f" --setopt=cachedir={FAULTS}/{name}/cache install reports\n",
                what,
                refused=refused,
            )
        )
    return steps


def run_root(v, root):
    """Runs <root>'s steps in a fresh copy of it; returns the folder of what they left, or
    None where the root cannot run them."""
    for number, step in enumerate(root.steps):
        (root.work / "steps" / f"{number:02}-{step.name}.{step.how}").write_text(step.script)
    out = root.work.parent / "out"
    try:
        debian.in_root(
            root.tarball(),
            root.suite,
            [
                f"--customize-hook=copy-in {shlex.quote(str(root.work))} /tmp",
                *debian.root_hooks("root-steps.sh"),
                f"--customize-hook=sync-out {WORK}/out {shlex.quote(str(out))}",
            ],
            f"{root.where}: the steps do not run",
        )
    except Stop as error:
        v.fail(str(error))
        return None
    return out


def shown(text):
    """A client's output as a terminal would show it: without its escapes and carriage
    returns."""
    return re.sub(r"\x1b(\[[0-9;?]*[A-Za-z]|\([A-Z0-9])", "", text).replace("\r", "")


def judge(v, root, out):
    """Fails where a step of <root> did not do as it must, as its output in <out> shows: the
    first step that fails, which the steps after it rely on, what a step left that is not
    what it must be, and each refusal that the client did not make, or made without its
    message."""
    verifier = (out / "verifier").read_text().strip() if (out / "verifier").exists() else ""
    for number, step in enumerate(root.steps):
        stem = f"{number:02}-{step.name}"
        log = shown((out / f"{stem}.log").read_text(errors="replace"))
        status = int((out / f"{stem}.status").read_text())
        if step.refused is not None:
            if status == 0:
                v.fail(
                    f"{root.where}: {root.client} does not refuse {step.what}: it exits 0:\n"
                    f"{tail(log, 3000)}"
                )
                continue
            for fragment in step.refused.get(verifier, step.refused.get("", [])):
                if fragment not in log:
                    v.fail(
                        f"{root.where}: {root.client} refuses {step.what}, but not with its"
                        f" message [{fragment}]:\n{tail(log, 3000)}"
                    )
            continue
        if status != 0:
            v.fail(f"{root.where}: {step.what} ended with status {status}:\n{tail(log, 3000)}")
            return
        for name, what, wanted in step.leaves:
            found = (out / name).read_bytes() if (out / name).exists() else b""
            if found != wanted:
                v.fail(
                    f"{root.where}: {what} is [{found.decode(errors='replace')}], where it"
                    f" must be [{wanted.decode(errors='replace')}]"
                )
