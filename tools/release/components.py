# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The components linked into a program, as its link map tells (the build writes <program>.map
beside each program), the Debian package that supplied each one, and the licences of what the
link took, from the table cmake/components.txt. A package, object or licence name that the
table does not cover stops the release, so that no component comes in without its licence."""

import functools
import os
import re
from dataclasses import dataclass, replace
from pathlib import Path

import debian
from common import ROOT, Stop

TABLE = ROOT / "cmake" / "components.txt"
DEP5 = re.compile(r"Format: [^\n]*copyright-format")


@functools.cache
def lines(kind):
    """The table's lines of <kind>, each without its kind."""
    text = TABLE.read_text(encoding="utf-8")
    return [line[len(kind) + 1 :] for line in text.split("\n") if line.startswith(f"{kind} ")]


@dataclass(frozen=True)
class Component:
    """A package that supplied a part of a program, and the licence of what the links took."""

    name: str
    version: str
    arch: str
    distro: str
    notice: Path  # its copyright file
    licence: str = "NOASSERTION"

    def key(self):
        return f"{self.name}|{self.version}|{self.arch}|{self.distro}|{self.notice}"


def split(expression, operator):
    """The parts of a licence expression between its <operator>s outside parentheses."""
    depth, parts, start = 0, [], 0
    for at, character in enumerate(expression):
        depth += {"(": 1, ")": -1}.get(character, 0)
        if depth == 0 and expression.startswith(f" {operator} ", at):
            parts.append(expression[start:at])
            start = at + len(operator) + 2
    return parts + [expression[start:]]


def terms(expression):
    """The terms of a licence expression as a conjunction: SPDX binds AND before OR, so an
    expression with an OR outside parentheses is one term, which a conjunction parenthesizes."""
    if len(split(expression, "OR")) > 1:
        return [f"({expression})"]
    return split(expression, "AND")


def conjunction(expressions):
    """The conjunction of licence expressions, with each term once, a disjunction in
    parentheses; NOASSERTION where one of them is, as the whole is not known where a part is
    not."""
    found = sorted({term for expression in expressions for term in terms(expression)})
    if not found or "NOASSERTION" in found:
        return "NOASSERTION"
    return " AND ".join(found)


def object_licence(name, part):
    """The licence of <part>, an object or an archive's member, taken from package <name>."""
    for line in lines("linked"):
        package, pattern, licence = line.split(" ", 2)
        if re.fullmatch(package, name) and re.search(pattern, part):
            return licence
    raise Stop(
        f"{part}, of the package {name}, is linked into a program, but"
        " cmake/components.txt names no licence for it: add a line 'linked'"
    )


def linked(maps):
    """The packages that supplied a start file that the links loaded, or a member of an archive
    that they took, sorted. What the project's own build made is left out, and so are shared
    libraries, which a program does not contain."""
    parts = []
    for map_file in maps:
        for line in Path(map_file).read_text(encoding="utf-8", errors="replace").split("\n"):
            member = re.match(r"(/[^(]+\.a)(\([^)]+\))", line)
            loaded = re.fullmatch(r"LOAD (/.+\.o)", line)
            if member:
                parts.append(member.groups())
            elif loaded:
                parts.append((loaded[1], ""))
    licences = {}
    for path, member in dict.fromkeys(parts):
        real = os.path.realpath(path)
        owner = Component(*debian.owner(real))
        licences.setdefault(owner, []).append(object_licence(owner.name, real + member))
    found = [replace(owner, licence=conjunction(terms)) for owner, terms in licences.items()]
    return sorted(found, key=lambda component: f"{component.key()}|{component.licence}")


def idstring(name):
    """<name> as a part of a LicenseRef, which SPDX holds to letters, digits, . and -: a +
    spelled out, any other run of characters a hyphen (glibc's "GNU C Library": GNU-C-Library,
    "GPL-2+-with-link-exception": GPL-2-plus-with-link-exception)."""
    return re.sub(r"[^A-Za-z0-9.-]+", "-", name.strip().replace("+", "-plus")).replace("--", "-")


def upstream_name(text):
    """The Upstream-Name of a DEP-5 copyright file, as a LicenseRef takes it."""
    found = re.search(r"\nUpstream-Name: ([^\n]+)", text)
    return idstring(found[1]) if found else ""


def declared(name, notice):
    """What a component's copyright file declares: the names of its License fields, translated;
    a name that the table does not translate is LicenseRef-<Upstream-Name>-<name>, as each
    file's text of it is its own."""
    text = Path(notice).read_text(encoding="utf-8")
    if not DEP5.match(text):
        for line in lines("declared"):
            pattern, licence = line.split(" ", 1)
            if re.fullmatch(pattern, name):
                return licence
        raise Stop(
            f"the copyright file of {name} is not machine-readable, and"
            " cmake/components.txt has no line 'declared' for it"
        )
    upstream = upstream_name(text)
    names = dict(line.split(" ", 1) for line in lines("name"))
    found = set()
    for field in re.findall(r"\nLicense: +([^\n]+)", text):
        for term in re.split(r" +(?:and|or|AND|OR|,) +", field):
            term = term.strip()
            found.add(names.get(term, f"LicenseRef-{upstream}-{idstring(term)}"))
    return " AND ".join(sorted(found))


def copyright_lines(notice):
    """The Copyright fields of a DEP-5 copyright file, else its lines that begin "Copyright (C)"
    or a year; NOASSERTION where there are none."""
    text = Path(notice).read_text(encoding="utf-8")
    found = []
    if DEP5.match(text):
        for field in re.findall(r"\nCopyright:([^\n]*(?:\n[ \t]+[^\n]+)*)", text):
            found += re.sub(r"\n[ \t]+", "\n", field).split("\n")
    else:
        found = re.findall(r"\n([ \t]*Copyright (?:\([Cc]\)|©|[0-9])[^\n]*)", text)
    found = [line.strip() for line in found]
    found = list(dict.fromkeys(line for line in found if line))
    return "\n".join(found) or "NOASSERTION"


def cpe(name, version):
    """The CPE 2.3 name of the upstream version (the Debian version without its epoch, revision
    and suffixes), or None."""
    for line in lines("cpe"):
        pattern, product = line.split(" ", 1)
        if re.fullmatch(pattern, name):
            upstream = re.sub(r"^[0-9]+:", "", version)
            upstream = re.sub(r"-[^-]*$", "", upstream)
            upstream = re.sub(r"[+~].*$", "", upstream)
            return f"cpe:2.3:a:{product}:{upstream}:*:*:*:*:*:*:*"
    return None


def quoted(text, first):
    """The indented block of <text> that begins with the line <first>, up to the next line that
    is indented less, without the block's indentation; "" where no line is <first>."""
    rows = text.split("\n")
    starts = [at for at, row in enumerate(rows) if row.strip() == first]
    if not starts:
        return ""
    indent = len(rows[starts[0]]) - len(rows[starts[0]].lstrip())
    block = []
    for row in rows[starts[0] :]:
        if row.strip() and len(row) - len(row.lstrip()) < indent:
            break
        block.append(row[indent:].rstrip())
    return "\n".join(block).strip("\n")


def licence_text(reference, notices):
    """The text of LicenseRef-<upstream>-<name>: the paragraph "License: <name>" of the copyright
    file whose Upstream-Name is <upstream>, the block that the table's line 'quote' names of a
    copyright file, or the table's lines of text."""
    for notice in notices:
        text = Path(notice).read_text(encoding="utf-8")
        upstream = upstream_name(text)
        prefix = f"LicenseRef-{upstream}-" if upstream else None
        if not prefix or not reference.startswith(prefix):
            continue
        for name in re.findall(r"\nLicense: ([^\n]+)\n ", text):
            if idstring(name) != reference[len(prefix) :]:
                continue
            paragraph = re.search(rf"\nLicense: {re.escape(name)}\n((?: [^\n]*\n)+)", text)
            body = re.sub(r"(^|\n) ", r"\1", paragraph[1])
            body = re.sub(r"(^|\n)\.(\n)", r"\1\2", body)
            return body.strip()
    for line in lines("quote"):
        name, package, first = line.split(" ", 2)
        for notice in notices if name == reference else []:
            if re.fullmatch(package, Path(notice).parent.name):
                return quoted(Path(notice).read_text(encoding="utf-8"), first)
    found = [line for line in lines("text") if re.match(rf"{re.escape(reference)}( |$)", line)]
    if not found:
        raise Stop(
            f"{reference} has no text: no copyright file has its paragraph, nor"
            " cmake/components.txt a line 'text'"
        )
    return "\n".join(re.sub(r"^[^ ]+ ?", "", line) for line in found)
