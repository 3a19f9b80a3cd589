# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""Every failure site of the release tooling has a case that plants its fault: python3 -m
unittest discover -s tools/release

A site is a message that the tooling fails or stops with: the argument of a call of fail, the
text that a call of differ makes of its what, the argument of raise Stop(...) or raise
Unfetched(...), and a fault(...) of signature.py. Its text becomes a pattern, literal but for
each part that is computed, which matches anything; a case's message, whose {name}s stand for
any text too, must be one that the pattern matches. A site that no case of test_faults.py or
release_faults.py matches fails the check, and so does a case that matches no site.
REPORTS_SITES=report lists both, and fails on neither.
"""

import ast
import dataclasses
import os
import re
import unittest
from pathlib import Path

import release_faults
import test_faults
import test_refusals

FOLDER = Path(__file__).resolve().parent
# The modules that hold this check and the cases, which fail nothing of the release's.
OWN = {
    "faults.py",
    "release_faults.py",
    "release_plants.py",
    "cases_packages.py",
    "cases_previous.py",
    "cases_record.py",
    "cases_repository.py",
    "cases_runs.py",
    "plants_packages.py",
}
WILDCARD = None

# Sites whose fault cannot be planted in any sensible way: (module, text) and why.
EXEMPT = {
    ("common.py", "{} failed with status {}"): "every command that the tooling runs: each"
    " planted fault that makes one fail names its own",
    (
        "make.py",
        "the linux build for {}, this machine, has no benchmark: its CMAKE_SYSTEM_PROCESSOR is"
        " not this machine's",
    ): "only a release's linux builds, up to this machine's, with a toolchain file of another"
    " processor, meet it: minutes of builds",
}


@dataclasses.dataclass(frozen=True)
class Site:
    module: str
    line: int
    pieces: tuple  # literal text, or WILDCARD for what is computed

    @property
    def text(self):
        return "".join("{}" if piece is WILDCARD else piece for piece in self.pieces)

    @property
    def pattern(self):
        return "".join(
            "(?s:.*)" if piece is WILDCARD else re.escape(piece) for piece in self.pieces
        )

    def __str__(self):
        return f"{self.module}:{self.line}: {self.text}"


def pieces(node):
    """The literal text of an expression, and a wildcard for each part that is computed."""
    if isinstance(node, ast.Constant) and isinstance(node.value, str):
        return [node.value]
    if isinstance(node, ast.JoinedStr):
        return [found for value in node.values for found in pieces(value)]
    if isinstance(node, ast.BinOp) and isinstance(node.op, ast.Add):
        return pieces(node.left) + pieces(node.right)
    return [WILDCARD]


def merged(found):
    """<found> with adjacent literals joined and adjacent wildcards one."""
    result = []
    for piece in found:
        if piece is WILDCARD and result and result[-1] is WILDCARD:
            continue
        if piece is not WILDCARD and result and result[-1] is not WILDCARD:
            result[-1] += piece
        else:
            result.append(piece)
    return tuple(result)


def called(node):
    """The name of the function that a call calls: fail for fail(...) and v.fail(...)."""
    function = node.func
    return function.attr if isinstance(function, ast.Attribute) else getattr(function, "id", "")


def message(node):
    """The pieces of the message of a failure site, or None where <node> is none."""
    if isinstance(node, ast.Raise) and isinstance(node.exc, ast.Call):
        if called(node.exc) in ("Stop", "Unfetched") and node.exc.args:
            return pieces(node.exc.args[0])
    if not isinstance(node, ast.Call) or not node.args:
        return None
    if called(node) in ("fail", "fault"):
        return pieces(node.args[0])
    if called(node) == "differ":
        hint = node.args[3] if len(node.args) > 3 else None
        hint = next((k.value for k in node.keywords if k.arg == "hint"), hint)
        found = pieces(node.args[0]) + [": lacks [", WILDCARD, "], and has beside [", WILDCARD]
        return found + ["]"] + (pieces(hint) if hint is not None else [])
    return None


def sites():
    """Every failure site of the release tooling's modules, but those of fail and differ
    themselves, which pass on their callers' messages."""
    found = []
    for path in sorted(FOLDER.glob("*.py")):
        if path.name.startswith("test_") or path.name in OWN:
            continue
        tree = ast.parse(path.read_text(encoding="utf-8"))
        passing = set()
        for function in ast.walk(tree):
            if isinstance(function, ast.FunctionDef) and function.name in ("fail", "differ"):
                passing |= {id(node) for node in ast.walk(function)}
        for node in ast.walk(tree):
            text = None if id(node) in passing else message(node)
            if text is not None and merged(text) != (WILDCARD,):
                found.append(Site(path.name, node.lineno, merged(text)))
    return sorted(found, key=lambda site: (site.module, site.line))


def messages():
    """Every message of every case: (the case's name, its message)."""
    found = []
    for module in (test_faults, test_refusals, release_faults):
        for table in ("CASES", "MISSED", "REFUSALS"):
            for case in getattr(module, table, []):
                texts = case.messages if hasattr(case, "messages") else (case.message,)
                found += [(f"{module.__name__}: {case.name}", text) for text in texts]
    return found


def matches(site, text):
    """Whether <site> gives the message <text>, or the message that <text> quotes after a
    colon, as a refusal quotes the fault that caused it."""
    starts = [0] + [found.end() for found in re.finditer(": ", text)]
    return any(re.fullmatch(site.pattern, text[start:]) for start in starts)


def findings():
    """The sites that no case's message matches, but the exempt ones, and the cases' messages
    that match no site."""
    every, cases = sites(), messages()
    uncovered = [
        site
        for site in every
        if (site.module, site.text) not in EXEMPT
        and not any(matches(site, text) for _, text in cases)
    ]
    unmatched = [
        f"{name}: [{text}]"
        for name, text in cases
        if not any(matches(site, text) for site in every)
    ]
    return uncovered, unmatched


class Sites(unittest.TestCase):
    def test_every_site_has_a_case(self):
        uncovered, unmatched = findings()
        if os.environ.get("REPORTS_SITES") == "report":
            print(f"\n{len(uncovered)} sites without a case:")
            print("\n".join(f"  {site}" for site in uncovered))
            print(f"{len(unmatched)} cases whose message matches no site:")
            print("\n".join(f"  {case}" for case in unmatched))
            return
        self.assertEqual([str(site) for site in uncovered], [])
        self.assertEqual(unmatched, [])

    def test_exemptions_are_sites(self):
        """An exemption that names no site is stale."""
        texts = {(site.module, site.text) for site in sites()}
        self.assertEqual([site for site in EXEMPT if site not in texts], [])

    def test_patterns(self):
        """What the check makes of a site's text, as exact data."""
        source = 'v.fail(f"{archive.name}: {path} is not in the top folder {top}/")'
        (site,) = [message(node) for node in ast.walk(ast.parse(source)) if message(node)]
        self.assertEqual(
            merged(site), (WILDCARD, ": ", WILDCARD, " is not in the top folder ", WILDCARD, "/")
        )
        source = 'v.differ("dist/", present, expected, f" ({NAME} is where")'
        (site,) = [message(node) for node in ast.walk(ast.parse(source)) if message(node)]
        self.assertEqual(
            merged(site),
            (
                "dist/: lacks [",
                WILDCARD,
                "], and has beside [",
                WILDCARD,
                "] (",
                WILDCARD,
                " is where",
            ),
        )


if __name__ == "__main__":
    unittest.main()
