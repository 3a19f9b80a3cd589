# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults of the record of the build, the .buildinfo files and the in-toto statement, that
need a real release, as release_faults.py runs them: each plant changes a copy of its dist/
and, as an attacker would, rewrites the statement's sums of what it changed, then the bill's,
the sums and the signature."""

import json
import re

import provenance
from common import sha256
from faults import Case
from release_plants import SOURCE, member

RECORD = ("record",)
BUILDINFO = "reports_V-1_amd64.buildinfo"
STATEMENT = "reports-V.intoto.json"
DEB = "reports_V-1_amd64.deb"
ZEROS = "0" * 64


def sealed(p):
    """The bill's sums, the statement's sums of its subjects, SHA256SUMS and its signature, each
    of the files as they are now."""
    p.bill_sums()
    path = p.path(STATEMENT)
    try:
        document = json.loads(path.read_text(encoding="utf-8"))
    except ValueError:
        document = None  # one that a plant has made other than JSON
    if isinstance(document, dict):
        for subject in document.get("subject", []):
            file = p.dist / subject.get("name", "-")
            if file.is_file():
                subject["digest"] = {"sha256": sha256(file)}
        p.write(STATEMENT, provenance.text(document))
    p.sums()
    p.sign()


def in_statement(edit):
    """A plant: the statement, as JSON, with <edit>(planted, document) applied, sealed."""

    def plant(p):
        document = json.loads(p.path(STATEMENT).read_text(encoding="utf-8"))
        edit(p, document)
        p.write(STATEMENT, provenance.text(document))
        p.values.update(name=p.path(STATEMENT).name)
        sealed(p)

    return plant


def in_buildinfo(edit):
    """A plant: this machine's .buildinfo, as text, with <edit>(planted, text) applied, sealed."""

    def plant(p):
        text = p.path(BUILDINFO).read_text(encoding="utf-8")
        p.write(BUILDINFO, edit(p, text))
        p.values.update(file=p.path(BUILDINFO).name, name=p.path(STATEMENT).name)
        sealed(p)

    return plant


def field(name, value):
    """An edit of a .buildinfo: its field <name>'s value <value>, or, where it has none, the
    field beside the others."""

    def edit(p, text):
        if re.search(rf"^{name}: ", text, re.M):
            return re.sub(rf"^{name}: .*$", f"{name}: {p.named(value)}", text, flags=re.M)
        return text.replace("\nBuild-Origin: ", f"\n{name}: {p.named(value)}\nBuild-Origin: ")

    return edit


def deb_sum(p, text):
    """The .deb's line of Checksums-Sha256 with another sum."""
    deb = p.named(DEB)
    found = re.search(rf"^ ([0-9a-f]{{64}}) ([0-9]+) {re.escape(deb)}$", text, re.M)
    p.values.update(given=f"{ZEROS} {found[2]} {deb}", line=f"{found[1]} {found[2]} {deb}")
    return text.replace(found[0], f" {ZEROS} {found[2]} {deb}")


def another_build_depends(p, text):
    """A package beside those that Installed-Build-Depends names."""
    return text.replace(
        "\nInstalled-Build-Depends:\n", "\nInstalled-Build-Depends:\n audit (= 1.0),\n"
    )


def value_at(*keys, value):
    """An edit of the statement: <value> at the path <keys>."""

    def edit(p, document):
        for key in keys[:-1]:
            document = document[key]
        document[keys[-1]] = value

    return edit


def without_subject(p, document):
    """The statement without its subject of this machine's .deb."""
    deb = p.named(DEB)
    document["subject"] = [item for item in document["subject"] if item["name"] != deb]
    p.values["file"] = deb


def dependency(test):
    """The index of the first resolved dependency that <test>(its descriptor) picks."""

    def index(document):
        found = document["predicate"]["buildDefinition"]["resolvedDependencies"]
        return next(n for n, item in enumerate(found) if test(item)), found

    return index


def bill_component(name):
    """The resolved dependency of the bill's component <name> of this machine's."""
    return dependency(
        lambda item: re.match(rf"pkg:deb/debian/{name}@[^?]+\?arch=amd64&", item.get("uri", ""))
    )


def other_commit(p, document):
    """The statement of another commit."""
    _, found = dependency(lambda item: "gitCommit" in item.get("digest", {}))(document)
    p.values["commit"] = found[0]["digest"]["gitCommit"]
    found[0]["digest"]["gitCommit"] = "0" * 40


def without_component(p, document):
    """The statement without the bill's musl-dev of this machine's."""
    n, found = bill_component("musl-dev")(document)
    p.values["uri"] = found[n]["uri"]
    del found[n]


def component_sum(p, document):
    """The statement with another sum of the bill's musl-dev of this machine's."""
    n, found = bill_component("musl-dev")(document)
    p.values.update(uri=found[n]["uri"], sum=found[n]["digest"]["sha256"])
    found[n]["digest"]["sha256"] = ZEROS


def subject_sum(p, document):
    """Names this machine's .deb and its sum in the statement."""
    deb = p.named(DEB)
    p.values.update(file=deb)
    for item in document["subject"]:
        if item["name"] == deb:
            p.values["sum"] = item["digest"]["sha256"]


def forgotten_subject(p):
    """The statement's sum of this machine's .deb other than the .deb's, as where an attacker
    changed the .deb and forgot its sum there; the sums and the signature rewritten."""
    document = json.loads(p.path(STATEMENT).read_text(encoding="utf-8"))
    subject_sum(p, document)
    for item in document["subject"]:
        if item["name"] == p.values["file"]:
            item["digest"]["sha256"] = ZEROS
    p.write(STATEMENT, provenance.text(document))
    p.values.update(name=p.path(STATEMENT).name)
    p.sums()
    p.sign()


def other_release_commit(p):
    """A source archive that carries another commit, its sums rewritten in the statement."""

    def edit(entries):
        found = member(entries, "/.release-commit")
        p.values["commit"] = found.data.decode().strip()
        found.data = b"0000000000000000000000000000000000000000\n"

    p.tar(SOURCE, edit)
    document = json.loads(p.path(STATEMENT).read_text(encoding="utf-8"))
    found = document["predicate"]["buildDefinition"]["resolvedDependencies"]
    found[1]["digest"]["sha256"] = sha256(p.path(SOURCE))
    p.write(STATEMENT, provenance.text(document))
    p.values.update(file=p.path(SOURCE).name)
    sealed(p)


def not_json(p):
    p.write(STATEMENT, "{\n")
    p.values.update(name=p.path(STATEMENT).name)
    sealed(p)


# The .buildinfo files, field by field, and the .deb's sum.
CASES = [
    Case(
        name="a .buildinfo of another version",
        parts=RECORD,
        plant=in_buildinfo(field("Version", "0.9-1")),
        messages=("{file}: its field Version is [0.9-1], not [{version}-1]",),
    ),
    Case(
        name="a .buildinfo dated when it was built",
        parts=RECORD,
        plant=in_buildinfo(field("Build-Date", "Sun, 03 Jan 2027 15:20:01 +0000")),
        messages=(
            "{file}: its field Build-Date is [Sun, 03 Jan 2027 15:20:01 +0000], not [{date}]",
        ),
    ),
    Case(
        name="a .buildinfo that names the folder of its build",
        parts=RECORD,
        plant=in_buildinfo(field("Build-Path", "/home/audit/reports")),
        messages=("{file} names the folder of its build, Build-Path [/home/audit/reports]",),
    ),
    Case(
        name="a .buildinfo whose sum is not the .deb's",
        parts=RECORD,
        plant=in_buildinfo(deb_sum),
        messages=("{file}'s Checksums-Sha256 gives [{given}], not dist/'s [{line}]",),
    ),
    Case(
        name="a .buildinfo of a package that the statement does not resolve",
        parts=RECORD,
        plant=in_buildinfo(another_build_depends),
        messages=("{name} resolves no audit 1.0, which {file} names in Installed-Build-Depends",),
    ),
]

# The statement: its types, its subjects, its source and the bill's components.
DEFINITION = ("predicate", "buildDefinition")
CASES += [
    Case(
        name="a statement that is not JSON",
        parts=RECORD,
        plant=not_json,
        messages=("{name} is not JSON: {error}",),
    ),
    Case(
        name="a statement of another predicate",
        parts=RECORD,
        plant=in_statement(value_at("predicateType", value="https://slsa.dev/provenance/v0.2")),
        messages=(
            '{name}: its predicateType is "https://slsa.dev/provenance/v0.2", not'
            ' "https://slsa.dev/provenance/v1"',
        ),
    ),
    Case(
        name="a statement of another kind of build",
        parts=RECORD,
        plant=in_statement(value_at(*DEFINITION, "buildType", value="https://example.org/ci")),
        messages=(
            '{name}: its predicate.buildDefinition.buildType is "https://example.org/ci", not'
            " {type}",
        ),
    ),
    Case(
        name="a statement of a run at its own time",
        parts=RECORD,
        plant=in_statement(
            value_at(
                "predicate", "runDetails", "metadata", "finishedOn", value="2027-01-03T15:20:01Z"
            )
        ),
        messages=("{name}: its predicate.runDetails is {found}, not {wanted}",),
    ),
    Case(
        name="a statement without a subject",
        parts=RECORD,
        plant=in_statement(without_subject),
        messages=("{name}'s subjects, beside dist/'s files: lacks [{file}], and has beside []",),
    ),
    Case(
        name="a statement whose subject's sum is not the file's",
        parts=RECORD,
        plant=forgotten_subject,
        messages=(
            f'{{name}}: its subject {{file}} has the sha256 "{ZEROS}", not dist/\'s "{{sum}}"',
        ),
    ),
    Case(
        name="a statement of another commit",
        parts=RECORD,
        plant=in_statement(other_commit),
        messages=(
            '{name}: its source, resolvedDependencies[0], is {"digest": {"gitCommit":'
            ' "0000000000000000000000000000000000000000"}, "name": "reports"}, not {wanted}',
        ),
    ),
    Case(
        name="a source archive that carries another commit",
        parts=RECORD,
        plant=other_release_commit,
        messages=(
            "{file} carries in .release-commit [0000000000000000000000000000000000000000], not"
            " {commit}",
        ),
    ),
    Case(
        name="a statement without a component of the bill",
        parts=RECORD,
        plant=in_statement(without_component),
        messages=(
            "{name} resolves no musl-dev {musl} (amd64, debian-12), which the bill of materials"
            " names, but []",
        ),
    ),
    Case(
        name="a statement with another sum of a component of the bill",
        parts=RECORD,
        plant=in_statement(component_sum),
        messages=(
            f'{{name}}: its resolved dependency {{uri}} has the sha256 "{ZEROS}", not the'
            ' bill\'s "{sum}"',
        ),
    ),
]
