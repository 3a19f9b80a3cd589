# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults that the parts which run what dist/ carries name, and the release tooling's own
refusals, as release_faults.py runs them."""

import hashlib
import re
import struct

from common import digest
from faults import Case, Refusal  # noqa: F401

DEB = "reports_V-1_amd64.deb"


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

    p.deb(DEB, edit)
    p.unpack(DEB, tree)
    p.bill(lambda document: contents_summed(document, p.path(DEB).name, tree))
    p.values["file"] = p.path(DEB).name
    p.seal()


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
    Case(
        name="a .deb whose program needs a newer CPU than its machine's oldest",
        parts=("cases",),
        plant=newer_cpu,
        messages=("a shipped program fails a case (above)",),
    ),
]
REFUSALS = []
