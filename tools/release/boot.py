# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""Boots the Linux archives' programs on their machines' own Debian kernels.

For each kernel of cmake/kernels.txt: its package, fetched as a meta-package stands for it
today, from this machine's Debian sources, with mmdebstrap and without root, and cached in
~/.cache/reports/boot (XDG_CACHE_HOME); an initramfs of the archive's bin/, Debian's static
busybox for that architecture and a script for each case of the case table that a shell can
set up there (all but those that need a locale or perl); a boot under qemu-system, all of them
in parallel, each ended after --seconds. Each report must be byte for byte the expected one,
each status and standard error line as the case table says, uname -m the machine table's
(where the kernel is of the machine's own architecture: i686 programs on an amd64 kernel see
x86_64), uname -r of the kernel table's version of Linux, and the page size that the programs
see the kernel table's. It prints each kernel's version and page size, and fails naming each
kernel and case that did not pass (a kernel where every case failed alike in one line), each
required kernel that cannot be fetched, and where dist/ holds no Linux archive of this commit;
an optional kernel that cannot be fetched is skipped, saying why. As the boots run dist/'s
programs, it boots only a dist/ whose signature (by a key of --keyring, or KEYS; none with
--unsigned), sums and every part of the verification that only reads it pass.
"""

import hashlib
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

import debian
import verify
from common import (
    ROOT,
    Stop,
    cache,
    epoch,
    facts,
    kernels,
    machines,
    pipe,
    say,
    tail,
    unpack,
    version,
)

INIT = """#!/bin/busybox sh
/bin/busybox mkdir -p /proc /dev /tmp /sbin /usr/bin /usr/sbin
/bin/busybox --install -s
export PATH=/bin:/sbin:/usr/bin:/usr/sbin
mount -t proc proc /proc
echo 1 >/proc/sys/kernel/printk # no message of the kernel's amid the lines below
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
echo "@@ uname $(uname -m) $(uname -r)"
echo "@@ page $(sed -n 's/^KernelPageSize: *\\([0-9]*\\) kB$/\\1/p' /proc/self/smaps | head -n 1)"
: >/tmp/empty
for case in @CASES@; do
    for program in /programs/*; do
        name=${program##*/}
        WORK=/tmp/$case.$name WAIT=2 STDIN_DATA=/stdin-data.txt sh "/cases/$case" "$program" \\
            </tmp/empty >/tmp/out 2>/tmp/err
        echo "@@ case $case $name $(cat "/tmp/$case.$name.status")" \\
            "$(sha256sum </tmp/out | cut -c1-64) $(sha256sum </tmp/err | cut -c1-64)"
    done
done
echo "@@ done"
poweroff -f
"""
NOTHING = hashlib.sha256(b"").hexdigest()
# A case's line: its status, as the script records it, and the sums of its standard output and
# standard error.
RESULT = re.compile(
    r"@@ case (?P<case>\S+) (?P<program>\S+) (?P<status>.+) ([0-9a-f]{64}) ([0-9a-f]{64})"
)


def report_sum(program):
    """The SHA-256 sum of <program>'s report."""
    return hashlib.sha256((ROOT / "tests" / "expected" / program).read_bytes()).hexdigest()


def expected(case, program):
    """What a case's run must print: its status, as its script records it, and the sums of its
    standard output and standard error (None: any), and what that means, for a failure."""
    expects = case["expects"]
    if expects == "report":
        return ("0", report_sum(program), NOTHING), "status 0 and the report"
    if expects.startswith("error "):
        line = f"{program}: {expects[6:]}\n".encode()
        return ("1", None, hashlib.sha256(line).hexdigest()), f"status 1 and [{line.decode()[:-1]}]"
    if expects.startswith("status "):
        return (expects[7:], None, NOTHING), f"{expects} and nothing on standard error"
    return (expects, None, NOTHING), f"the {expects} and nothing on standard error"


def described(got, report, line):
    """What a run printed, in words: its status, whether it wrote the report, and whether its
    standard error held nothing, or the line that was due."""
    status, out, err = got
    said = "its report" if out == report else "no report" if out == NOTHING else "other output"
    error = {line: "that line", NOTHING: "nothing"}.get(err, "something else")
    return f"{status}, with {said} and {error} on standard error"


def image(dist_file, machine, top, scratch, cases):
    """The initramfs of a machine's archive: its programs, busybox, the case scripts."""
    folder = scratch / machine["machine"]
    (folder / "bin").mkdir(parents=True)
    (folder / "cases").mkdir()
    with tarfile.open(dist_file) as archive:
        programs = [
            entry
            for entry in archive.getmembers()
            if entry.isfile() and entry.name.startswith(f"{top}/bin/")
        ]
        (folder / "programs").mkdir()
        for entry in programs:
            target = folder / "programs" / Path(entry.name).name
            target.write_bytes(archive.extractfile(entry).read())
            target.chmod(0o755)
    suite = machine["suite"] if machine["suite"] != "installed" else debian.codename()
    debs = cache("boot") / f"busybox-{machine['arch']}"
    debian.fetch(debs, suite, machine["arch"], ["busybox-static"])
    unpacked = scratch / f"busybox-{machine['arch']}"
    unpack(next(debs.glob("*.deb")), unpacked)
    busybox = next(
        path for path in (unpacked / "bin/busybox", unpacked / "usr/bin/busybox") if path.exists()
    )  # Debian 13's is in /usr
    shutil.copy(busybox, folder / "bin" / "busybox")
    shutil.copy(ROOT / "tests" / "stdin-data.txt", folder / "stdin-data.txt")
    for case in cases:
        (folder / "cases" / case["name"]).write_text(facts()["scripts"][case["name"]])
    (folder / "init").write_text(INIT.replace("@CASES@", " ".join(c["name"] for c in cases)))
    subprocess.run(["chmod", "-R", "a+rX,u+w", folder], check=True)
    (folder / "init").chmod(0o755)
    (folder / "bin" / "busybox").chmod(0o755)
    cpio = scratch / f"{machine['machine']}.cpio.gz"
    with open(cpio, "wb") as output:
        subprocess.run(
            "find . | LC_ALL=C sort | cpio --quiet -o -H newc -R 0:0 | gzip -1",
            shell=True,
            cwd=folder,
            stdout=output,
            check=True,
        )
    return cpio


def kernel_image(kernel):
    """The kernel's image and the name of its package, fetched once into the cache, which keeps
    the kernel only; raises debian.Unfetched where it cannot be fetched."""
    debs = cache("boot") / f"{kernel['suite']}-{kernel['package']}-{kernel['arch']}"
    debian.fetch(
        debs, kernel["suite"], kernel["arch"], [kernel["package"]], dependency="linux-image-"
    )
    for deb in debs.glob("*.deb"):
        (debs / "package").write_text(f"{deb.name}\n")
        pipe(
            ["dpkg-deb", "--fsys-tarfile", deb],
            "tar",
            "-x",
            "-C",
            debs,
            "--wildcards",
            "./boot/vmlinu*",
        )
        deb.unlink()
    package = (debs / "package").read_text().strip()
    return next((debs / "boot").glob("vmlinu*")), package


@dataclass(frozen=True)
class Boot:
    """A boot of a machine's programs on one of its kernels."""

    called: str  # the machine, the kernel and its package, for the messages
    machine: dict
    kernel: dict
    command: list


def boot(dist, seconds, *, vetted=False, keyring=None, unsigned=False):
    """Boots the programs of <dist>'s Linux archives; where no verification has <vetted> it,
    only once its signature (by a key of <keyring>, or KEYS; none where it is meant to be
    <unsigned>, as make knows), its sums and every part of the verification that only reads it
    have passed, as the boots run its programs."""
    dist = Path(dist).resolve()
    failures = [] if vetted else verify.vet(dist, keyring=keyring, unsigned=unsigned)
    if failures:
        raise Stop(
            f"{dist} is not booted, as it fails the verification:\n  " + "\n  ".join(failures)
        )
    os.environ["SOURCE_DATE_EPOCH"] = str(epoch())
    name, _ = version(ROOT, epoch())
    cases = [case for case in facts()["cases"] if not case["requires"]]
    scratch = Path(tempfile.mkdtemp(prefix="reports-boot-"))
    try:
        boots, failures, skipped = planned(dist, name, cases, scratch)
        if not boots and not failures:
            raise Stop(
                f"{dist} holds no Linux archive of {name}, the release of this commit:"
                " nothing to boot"
            )
        logs, took = booted(boots, seconds)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    passed = 0
    for entry, log in zip(boots, logs):
        problems = judge(log, entry.machine, entry.kernel, cases, seconds)
        if problems:
            failures.append(f"{entry.called}:\n    " + "\n    ".join(problems))
        else:
            passed += 1
            release = re.search(r"^@@ uname \S+ (\S+)", log, re.MULTILINE)[1]
            say(f"passed: {entry.called}: Linux {release}, {entry.kernel['page']} KiB pages")
    say(f"{passed} kernels passed in {took} s, {len(skipped)} skipped")
    if failures:
        raise Stop(f"the programs failed on {len(failures)} kernels:\n  " + "\n  ".join(failures))


def planned(dist, name, cases, scratch):
    """The boots of each Linux archive of dist/ on its machine's kernels, each with its
    initramfs made in <scratch>; the failures of the required kernels that cannot be fetched;
    and the optional ones that are skipped, saying why."""
    boots, failures, skipped = [], [], []
    for machine in machines().values():
        top = f"reports-{name}-linux-{machine['machine']}"
        archive = dist / f"{top}.tar.gz"
        if not archive.exists():
            continue
        cpio = image(archive, machine, top, scratch, cases)
        own = [kernel for kernel in kernels() if kernel["machine"] == machine["machine"]]
        if not own:
            raise Stop(
                f"cmake/kernels.txt names no kernel of {machine['machine']}, whose"
                " programs dist/ holds"
            )
        for kernel in own:
            called = (
                f"{machine['machine']} on {kernel['suite']}/{kernel['package']}:{kernel['arch']}"
            )
            qemu = shutil.which(f"qemu-system-{kernel['qemu']}")
            if not qemu:
                raise Stop(
                    f"the boots need qemu-system-{kernel['qemu']}: install {kernel['system']},"
                    " of the README's release line"
                )
            try:
                vmlinux, package = kernel_image(kernel)
            except debian.Unfetched as why:
                if kernel["need"] == "optional":
                    say(f"skipped: {called}, which is optional: {why}")
                    skipped.append(called)
                else:
                    say(f"FAILED: {called}: {why}")
                    failures.append(f"{called}: {why}")
                continue
            command = [qemu, "-m", "512", "-nographic", "-no-reboot", *kernel["options"].split()]
            command += ["-kernel", vmlinux, "-initrd", cpio, "-append"]
            command.append(f"console={kernel['console']} panic=-1 rdinit=/init")
            boots.append(Boot(f"{called} ({package})", machine, kernel, command))
    return boots, failures, skipped


def booted(boots, seconds):
    """What each boot printed, up to its end or its time limit, as many at a time as there are
    cores; and how long they took, in seconds."""
    cores = len(os.sched_getaffinity(0))
    say(f"booting {len(boots)} kernels, {cores} at a time")
    start = time.monotonic()

    def run_boot(entry):
        try:
            done = subprocess.run(
                entry.command,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT,
                timeout=seconds,
            )
            return done.stdout.decode(errors="replace")
        except subprocess.TimeoutExpired as ended:
            return (ended.stdout or b"").decode(errors="replace")

    with ThreadPoolExecutor(cores) as pool:
        logs = list(pool.map(run_boot, boots))
    return logs, round(time.monotonic() - start)


def judge(log, machine, kernel, cases, seconds):
    """What is wrong with what a boot printed."""
    lines = [line.rstrip("\r") for line in log.split("\n") if line.startswith("@@ ")]
    problems = []
    if "@@ done" not in lines:
        problems.append(f"did not finish within {seconds} s: {tail(log, 1500)}")
    for line in lines:
        uname = re.fullmatch(r"@@ uname (\S+) (\S+)", line)
        page = re.fullmatch(r"@@ page ([0-9]*)", line)
        # A 32-bit program on a 64-bit kernel sees the kernel's machine.
        if uname and kernel["arch"] == machine["arch"] and uname[1] != machine["uname"]:
            problems.append(f"uname -m says {uname[1]}, not {machine['uname']}")
        if uname and not uname[2].startswith(f"{kernel['linux']}."):
            problems.append(f"uname -r says {uname[2]}, not Linux {kernel['linux']}")
        if page and page[1] != kernel["page"]:
            problems.append(f"the page size is [{page[1]}] KiB, not {kernel['page']}")
    wrong, statuses = [], set()
    for case in cases:
        for program in facts()["programs"]:
            (status, out, err), meaning = expected(case, program)
            got = next(
                (
                    found.groups()[2:]
                    for found in map(RESULT.fullmatch, lines)
                    if found and found["case"] == case["name"] and found["program"] == program
                ),
                None,
            )
            if got is None:
                wrong.append(
                    f"{program} in case {case['name']}: no result, where {meaning} was due"
                )
                statuses.add("none")
            elif got[0] != status or got[2] != err or (out and got[1] != out):
                wrong.append(
                    f"{program} in case {case['name']}: exit status"
                    f" {described(got, report_sum(program), err)}, where {meaning} was due"
                )
                statuses.add(got[0])
    runs = len(cases) * len(facts()["programs"])
    if len(wrong) > 1 and len(wrong) == runs and len(statuses) == 1:
        problems.append(
            f"every program failed in every case, with the exit status {statuses.pop()}"
        )
    else:
        problems += wrong
    return problems
