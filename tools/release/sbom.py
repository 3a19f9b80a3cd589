# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The bill of materials of a release: SPDX 2.3 JSON, created at SOURCE_DATE_EPOCH, of dist/'s
files. It describes one primary element, the project, of which each file is a package; every
file inside each binary file, with its sums; a package for each component, per architecture,
that a link took a part of, which each program STATIC_LINKs; the C library that the dynamically
linked ones DYNAMIC_LINK; and the text of each licence that the SPDX list lacks. Its namespace
is a UUID of its whole content, so that the same document has the same name, and no other."""

import json
import os
import re
import uuid
from datetime import datetime, timezone
from pathlib import Path

import bill
import components
import debian
from common import Stop, first_line, unpack

# The SPDX licence list that the document's expressions are checked against (Debian's reuse
# carries it).
RESOURCES = Path("/usr/lib/python3/dist-packages/reuse/resources")
LICENCES = RESOURCES / "licenses.json"
EXCEPTIONS = RESOURCES / "exceptions.json"
# The namespace of the UUIDs that name documents: RFC 4122's for URLs.
NAMESPACE = uuid.UUID("6ba7b811-9dad-11d1-80b4-00c04fd430c8")


def inline(value):
    """A JSON value on one line, with a space inside each bracket and brace."""
    if isinstance(value, dict):
        return "{ " + ", ".join(f"{json.dumps(k)}: {inline(v)}" for k, v in value.items()) + " }"
    if isinstance(value, list):
        return "[ " + ", ".join(inline(item) for item in value) + " ]"
    return json.dumps(value, ensure_ascii=False)


def licence_list():
    if not LICENCES.exists():
        raise Stop("no SPDX licence list: install reuse, the Debian package")
    return json.loads(LICENCES.read_text(encoding="utf-8"))


def write(*, sbom, dist, version, scratch, source, sources=(), built=(), repository=None):
    """Writes <sbom> for the source archive <source>, the other files of the source, <sources>
    (the Debian source package's), each binary file of <built>, records (make.Built) of its
    name, the build tree whose link maps (<program>.map) made its programs, and the root of
    the C library that its programs load (debian.c_library), or None where they load this
    machine's (a package of this machine's, or an archive, whose programs load none), and the
    archive of the package repositories, <repository>, which holds packages of <built>."""
    packages = [bill.project(version)]
    files = []
    relationships = [(bill.DOCUMENT, "DESCRIBES", bill.PROJECT)]
    found = {}  # each component's id: the component, and the licences of what its links took

    # The C library that the packages' programs are linked against, not a part of them.
    native = os.path.realpath(first_line("gcc", "-print-file-name=libc.so.6"))

    described = [(file, None, None) for file in (source, *sources)]
    for file, tree, c_library in described + [(b.file, b.tree, b.c_library) for b in built]:
        folder = None
        if tree:
            folder = scratch / file
            unpack(dist / file, folder)
        derived = bill.release_file(
            file=file,
            dist=dist,
            version=version,
            source=source,
            folder=folder,
            links=linker(found, native, file=file, tree=tree, c_library=c_library),
        )
        packages.append(derived.package)
        files += derived.files
        relationships += derived.relationships

    if repository:
        folder = scratch / repository
        unpack(dist / repository, folder)
        derived = bill.repository(
            file=repository, dist=dist, version=version, folder=folder, elements=packages
        )
        packages.append(derived.package)
        relationships += derived.relationships

    # The components, each with what its links took, and what its copyright file declares;
    # and the text of each licence that the SPDX list lacks.
    package_sums = debian.package_sums(
        [(part.name, part.version, part.arch, part.notice) for part, _ in found.values()]
    )
    elements = [
        bill.component(part, taken, package_sums[(part.name, part.version, part.arch)])
        for part, taken in found.values()
    ]
    packages += elements
    extracted = bill.extracted(elements, [part.notice for part, _ in found.values()])

    Path(sbom).write_text(
        document(
            version=version,
            packages=packages,
            files=files,
            extracted=extracted,
            relationships=relationships,
        ),
        encoding="utf-8",
    )


def linker(found, native, *, file, tree, c_library):
    """What each program of <file>, built in <tree>, links, as its link map tells: a function
    of the program's name, which adds each component to <found>, by its id, with the licences
    of what the link took; <c_library> is the root of the C library that the programs load,
    or None where they load <native>, this machine's."""

    def links(program):
        linked = [
            bill.Link(part, bill.STATIC)
            for part in components.linked([Path(tree, f"{program}.map")])
        ]
        if re.search(r"\.(deb|rpm)$", file):
            library = debian.c_library_file(c_library) if c_library else native
            linked.append(bill.Link(components.Component(*debian.owner(library)), bill.DYNAMIC))
        for link in linked:
            entry = found.setdefault(bill.component_id(link.component), (link.component, []))
            if link.kind == bill.STATIC:
                entry[1].append(link.component.licence)
        return linked

    return links


def document(*, version, packages, files, extracted, relationships):
    """The text of the document of these elements, created at SOURCE_DATE_EPOCH, and named by
    a UUID of the rest of it."""
    created = datetime.fromtimestamp(int(os.environ["SOURCE_DATE_EPOCH"]), timezone.utc)
    links = [
        {"spdxElementId": a, "relationshipType": kind, "relatedSpdxElement": b}
        for a, kind, b in relationships
    ]
    creation = {
        "created": created.strftime("%Y-%m-%dT%H:%M:%SZ"),
        "creators": [bill.SUPPLIER, f"Tool: reports-release-{version}"],
        "licenseListVersion": licence_list()["licenseListVersion"],
        "comment": "SBOM type: Build. Made by tools/release from the link maps of the programs"
        " that it built and tested.",
    }
    head = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"reports-{version}",
        "documentNamespace": "urn:uuid:@NAMESPACE@",
    }
    lines = [f"  {json.dumps(key)}: {json.dumps(value)}" for key, value in head.items()]
    lines.append(
        '  "creationInfo": {\n'
        + ",\n".join(f"    {json.dumps(key)}: {inline(value)}" for key, value in creation.items())
        + "\n  }"
    )
    for key, items in (
        ("packages", packages),
        ("files", files),
        ("hasExtractedLicensingInfos", extracted),
        ("relationships", links),
    ):
        lines.append(f'  "{key}": [\n    ' + ",\n    ".join(map(inline, items)) + "\n  ]")
    text = "{\n" + ",\n".join(lines) + "\n}\n"
    # The same content gives the same name, and any change another.
    name = uuid.uuid5(NAMESPACE, text)
    return text.replace("@NAMESPACE@", str(name))
