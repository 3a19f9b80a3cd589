# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults that the parts which run what dist/ carries name, and the release tooling's own
refusals, as release_faults.py runs them."""

import hashlib
import re
import struct

import plants_packages
from common import digest
from faults import Case, Refusal  # noqa: F401

DEB = "reports_V-1_amd64.deb"


def mark(p, name):
    """Where planted code leaves its mark, which must not be there after the case: its shell
    command."""
    where = p.scratch / f"ran-{name}"
    p.marks.append(where)
    return f"touch '{where}'"


def postinst_that_runs(p):
    """The arm64 .deb, of the machine whose packages the part installs installs, with a
    postinst that leaves its mark: the part packages refuses it, so nothing installs it."""
    command = mark(p, "postinst")

    def edit(tree):
        script = tree / "DEBIAN" / "postinst"
        script.write_text(f"#!/bin/sh\n{command}\n")
        script.chmod(0o755)

    p.deb("reports_V-1_arm64.deb", edit)
    p.values["file"] = p.path("reports_V-1_arm64.deb").name
    p.seal()


def setup_that_runs(p):
    """The source archive, whose tools/setup.cmake, which the part source runs, leaves its
    mark: the part contents names it, so nothing runs it."""
    command = mark(p, "setup")

    def edit(_, entries):
        setup = next(entry for entry in entries if entry.info.name.endswith("/tools/setup.cmake"))
        setup.data = f'execute_process(COMMAND sh -c "{command}")\n'.encode() + setup.data

    p.tar("reports-V.tar.gz", lambda entries: edit(p, entries))
    p.values["file"] = p.path("reports-V.tar.gz").name
    p.values["orig"] = p.path("reports_V.orig.tar.gz").name
    p.seal()


def newer_cpu(p):
    """This machine's .deb, whose usr/bin/credit has popcnt %eax,%eax, of x86-64 v2, where its
    main had endbr64, as long: it runs here, and dies of SIGILL on the machine table's cpu
    model. The bill's sums of what the .deb holds are rewritten too."""
    tree = p.scratch / "deb-newer-cpu"

    def edit(unpacked):
        program = unpacked / "usr" / "bin" / "credit"
        data = bytearray(program.read_bytes())
        at = file_offset(data, main_address(data))
        if data[at : at + 4] != bytes.fromhex("f30f1efa"):
            raise ValueError(f"{program.name}'s main does not start with endbr64")
        data[at : at + 4] = bytes.fromhex("f30fb8c0")
        program.unlink()
        program.write_bytes(bytes(data))
        program.chmod(0o755)
        summed(unpacked, "usr/bin/credit")

    p.deb(DEB, edit)
    p.unpack(DEB, tree)
    p.bill(lambda document: contents_summed(document, p.path(DEB).name, tree))
    p.values["file"] = p.path(DEB).name
    p.seal()


def summed(tree, path):
    """The unpacked .deb <tree>'s DEBIAN/md5sums with the sum of its file <path> as it is."""
    md5sums = tree / "DEBIAN" / "md5sums"
    line = f"{hashlib.md5((tree / path).read_bytes()).hexdigest()}  {path}"
    text = re.sub(rf"(?m)^[0-9a-f]+  {re.escape(path)}$", line, md5sums.read_text())
    md5sums.write_text(text)


def file_offset(data, address):
    """Where, in the bytes <data> of an ELF64 program, the <address> is: in the LOAD segment
    (type 1) that holds it."""
    table = struct.unpack_from("<Q", data, 0x20)[0]
    size, count = struct.unpack_from("<HH", data, 0x36)
    for header in range(table, table + size * count, size):
        kind, _, offset, start, _, length = struct.unpack_from("<IIQQQQ", data, header)
        if kind == 1 and start <= address < start + length:
            return address - start + offset
    raise ValueError(f"no LOAD segment holds the address {address:#x}")


def main_address(data):
    """The address of main in the x86_64 program <data>, stripped: what glibc's _start, at the
    entry point, loads into %rdi, lea main(%rip), %rdi (48 8d 3d and 32 bits), for
    __libc_start_main."""
    entry = struct.unpack_from("<Q", data, 0x18)[0]
    start = file_offset(data, entry)
    found = data.find(bytes.fromhex("488d3d"), start, start + 64)
    if found < 0:
        raise ValueError("no lea main(%rip), %rdi in _start")
    return entry + (found + 7 - start) + struct.unpack_from("<i", data, found + 3)[0]


def contents_summed(document, name, tree):
    """The bill's sums of the files that the package <name> holds, as <tree> holds them, and
    its verification code."""
    item = next(i for i in document["packages"] if i.get("packageFileName") == name)
    held = {
        r["relatedSpdxElement"]
        for r in document["relationships"]
        if r["spdxElementId"] == item["SPDXID"] and r["relationshipType"] == "CONTAINS"
    }
    sha1s = []
    for element in document["files"]:
        if element["SPDXID"] in held:
            path = tree / re.sub(r"^\./", "", element["fileName"])
            for checksum in element["checksums"]:
                checksum["checksumValue"] = digest(path, checksum["algorithm"])
            sha1s.append(digest(path, "SHA1"))
    code = hashlib.sha1("".join(sorted(sha1s)).encode()).hexdigest()
    item["packageVerificationCode"]["packageVerificationCodeValue"] = code


CASES = [
    # Nothing that dist/ carries runs before every part that only reads it passed: each
    # plant's code would leave its mark, were it run.
    Case(
        name="a .deb whose postinst would run as it installs",
        parts=("installs",),
        plant=postinst_that_runs,
        messages=(
            "{file}: its control area holds the maintainer scripts [postinst], which the"
            " project's packages never have: nothing of it is installed",
            "{file}'s control area, beside what it must hold: lacks [], and has beside"
            " [postinst]",
        ),
    ),
    Case(
        name="a source archive whose tools/setup.cmake would run",
        parts=("source", "rebuild"),
        plant=setup_that_runs,
        messages=(
            "{file}: tools/setup.cmake is not as the commit makes it",
            "{orig} is not the source archive, {file}, byte for byte",
        ),
    ),
    Case(
        name="a .deb whose program needs a newer CPU than its machine's oldest",
        parts=("cases",),
        plant=newer_cpu,
        messages=("a shipped program fails a case (above)",),
        platforms=("deb-x86_64",),  # the .deb's under qemu-user, on the oldest x86_64
    ),
]
REFUSALS = []


def needs_newer_c_library(p):
    """The arm64 .deb, depending on a C library newer than its machine's Debian has: its
    programs need no more, so the part packages lets it, but dpkg cannot install it there."""
    name = "reports_V-1_arm64.deb"

    def edit(tree):
        control = tree / "DEBIAN" / "control"
        text = control.read_text(encoding="utf-8")
        control.write_text(re.sub(r"libc6 \(>= [0-9.]+\)", "libc6 (>= 2.99)", text))

    p.deb(name, edit)
    p.values["file"] = p.path(name).name
    p.seal()


# What makes credit's English man page, in %install, one of another summary (its NAME line's
# "\-" matched as ".-", as rpm takes a backslash of a spec for its own).
ANOTHER_SUMMARY = (
    "f=%{buildroot}/usr/share/man/man1/credit.1.gz; gzip -dc $f"
    " | sed 's/^credit .- .*/credit - an audit/' | gzip -9n >$f.new && mv $f.new $f"
)


CASES += [
    Case(
        name="a package of another machine that does not install",
        parts=("installs",),
        plant=needs_newer_c_library,
        messages=("{file} does not install in a root of {root}:\n{output}",),
    ),
    Case(
        name="an .rpm with a man page of another summary",
        parts=("contents",),
        plant=plants_packages.rpm_again(install=ANOTHER_SUMMARY),
        messages=("{file}: share/man/man1/credit.1 is not as the commit makes it",),
    ),
]
