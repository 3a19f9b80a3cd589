# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's part record: the record of the build, each .deb's .buildinfo and the in-toto
statement of its provenance, held to dist/'s files, this commit and the bill of materials. It
reads files only, and derives what each must say by the code that wrote it (provenance.py)."""

import json
import re

import bill
import debian
import provenance
import signature
from check_files import SUMS
from common import ROOT, buildinfos, carried, listed, machines, sha256

DEB_PURL = re.compile(r"pkg:deb/debian/([^@]+)@([^?]+)\?arch=([^&]+)&distro=(.+)")


def shown(value):
    """A value as a message gives it: its JSON, or "none" where it is missing."""
    return "none" if value is None else json.dumps(value, ensure_ascii=False, sort_keys=True)


def at(document, *keys):
    """The value of <document> at the path <keys>, or None where a step of it is missing."""
    for key in keys:
        if isinstance(document, dict):
            document = document.get(key)
        elif isinstance(document, list) and isinstance(key, int) and key < len(document):
            document = document[key]
        else:
            return None
    return document


def record(v):
    texts = {}
    for machine, file in buildinfos(v.version).items():
        path = v.file(file)
        if path:
            texts[file] = path.read_text(encoding="utf-8")
            buildinfo(v, machine, file, texts[file])
    document = statement(v)
    if document is None:
        return
    subjects(v, document)
    dependencies = at(document, "predicate", "buildDefinition", "resolvedDependencies")
    dependencies = [item for item in dependencies or [] if isinstance(item, dict)]
    source(v, dependencies)
    components(v, dependencies)
    built_with(v, dependencies, texts)


def buildinfo(v, machine, file, text):
    """A .deb's .buildinfo: of the source package's version and the machine's architecture,
    dated SOURCE_DATE_EPOCH, naming no folder of the build, and giving the .deb's sum and
    size."""
    found = debian.stanzas(text)[0]
    wanted = {
        "Source": "reports",
        "Version": f"{v.version}-1",
        "Architecture": machines()[machine]["arch"],
        "Build-Date": provenance.build_date(v.epoch),
    }
    for field, value in wanted.items():
        if found.get(field) != value:
            v.fail(f"{file}: its field {field} is [{found.get(field, '')}], not [{value}]")
    if "Build-Path" in found:
        v.fail(f"{file} names the folder of its build, Build-Path [{found['Build-Path']}]")
    deb = v.packages_of[machine][0]
    path = v.file(deb)
    if path:
        line = f"{sha256(path)} {path.stat().st_size} {deb}"
        given = [
            entry.strip()
            for entry in found.get("Checksums-Sha256", "").splitlines()
            if entry.strip().endswith(f" {deb}")
        ]
        if given != [line]:
            v.fail(f"{file}'s Checksums-Sha256 gives [{listed(given)}], not dist/'s [{line}]")


def statement(v):
    """The statement, as JSON, held to what the release writes of this version at this time
    stamp, field by field: its type, its predicate's, the build's type and parameters, the
    builder and the times; or None where it is missing or no JSON."""
    name = provenance.name(v.version)
    path = v.file(name)
    if not path:
        return None
    try:
        document = json.loads(path.read_text(encoding="utf-8"))
    except ValueError as error:
        v.fail(f"{name} is not JSON: {error}")
        return None
    definition = ("predicate", "buildDefinition")
    wanted = {
        ("_type",): provenance.STATEMENT,
        ("predicateType",): provenance.PROVENANCE,
        (*definition, "buildType"): provenance.build_type(),
        (*definition, "externalParameters"): provenance.external(
            "+snapshot." in v.version, v.maintainer
        ),
        (*definition, "internalParameters"): provenance.internal(v.epoch),
        ("predicate", "runDetails"): provenance.run_details(v.version, v.epoch),
    }
    for keys, value in wanted.items():
        found = at(document, *keys)
        if found != value:
            v.fail(f"{name}: its {'.'.join(keys)} is {shown(found)}, not {shown(value)}")
    return document


def subjects(v, document):
    """The statement's subjects are dist/'s files, but itself, the sums and their signature,
    each with its sum."""
    name = provenance.name(v.version)
    found = [item for item in at(document, "subject") or [] if isinstance(item, dict)]
    wanted = [file for file in v.present if file not in (name, SUMS, signature.NAME)]
    v.differ(f"{name}'s subjects, beside dist/'s files", [at(i, "name") for i in found], wanted)
    for item in found:
        file, given = at(item, "name"), at(item, "digest", "sha256")
        if file in wanted and given != sha256(v.dist / file):
            v.fail(
                f"{name}: its subject {file} has the sha256 {shown(given)}, not dist/'s"
                f" {shown(sha256(v.dist / file))}"
            )


def source(v, dependencies):
    """The statement's first resolved dependencies are this commit and dist/'s source archive,
    which carries the commit too."""
    name = provenance.name(v.version)
    archive = v.file(f"{v.top('source')}.tar.gz")
    commit = provenance.commit(ROOT)
    build = provenance.Build(
        version=v.version,
        snapshot=False,
        seconds=v.epoch,
        maintainer=v.maintainer,
        commit=commit,
        source=f"{v.top('source')}.tar.gz",
        source_sum=sha256(archive) if archive else "",
        packages=[],
    )
    for number, wanted in enumerate(provenance.sources(build)):
        found = at(dependencies, number)
        if found != wanted:
            v.fail(
                f"{name}: its source, resolvedDependencies[{number}], is {shown(found)}, not"
                f" {shown(wanted)}"
            )
    if archive and carried(archive, ".release-commit") != commit:
        v.fail(
            f"{archive.name} carries in .release-commit [{carried(archive, '.release-commit')}],"
            f" not {commit}"
        )


def packages(dependencies):
    """The Debian packages among the resolved dependencies: {package URL: its sum or None}."""
    return {
        at(item, "uri"): at(item, "digest", "sha256")
        for item in dependencies
        if DEB_PURL.fullmatch(str(at(item, "uri")))
    }


def components(v, dependencies):
    """Every component of the bill of materials is a resolved dependency, of the version and
    with the sum that the bill names."""
    name = provenance.name(v.version)
    path = v.file(f"reports-{v.version}.spdx.json")
    try:
        document = json.loads(path.read_text(encoding="utf-8")) if path else {}
    except ValueError:
        return  # which the part sbom names
    resolved = packages(dependencies)
    for part in provenance.bill_components(document):
        uri = bill.purl(part.name, part.version, part.arch, part.distro)
        if uri not in resolved:
            others = [
                DEB_PURL.fullmatch(other)[2]
                for other in resolved
                if DEB_PURL.fullmatch(other).group(1, 3, 4) == (part.name, part.arch, part.distro)
            ]
            v.fail(
                f"{name} resolves no {part.name} {part.version} ({part.arch}, {part.distro}),"
                f" which the bill of materials names, but [{listed(others)}]"
            )
        elif resolved[uri] != part.sha256:
            v.fail(
                f"{name}: its resolved dependency {uri} has the sha256 {shown(resolved[uri])},"
                f" not the bill's {shown(part.sha256)}"
            )


def built_with(v, dependencies, texts):
    """Every package that a .buildinfo's Installed-Build-Depends names, of its version, is a
    resolved dependency of this machine's Debian release."""
    name = provenance.name(v.version)
    distro = debian.distro("installed")
    resolved = [DEB_PURL.fullmatch(uri).groups() for uri in packages(dependencies)]
    for file, text in texts.items():
        for package, arch, version in provenance.installed_build_depends(text):
            if not any(
                (n, e, d) == (package, bill.escaped(version), distro) and arch in ("", a)
                for n, e, a, d in resolved
            ):
                v.fail(
                    f"{name} resolves no {package} {version}, which {file} names in"
                    " Installed-Build-Depends"
                )
