# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The bill of materials of a release: SPDX 2.3 JSON, created at SOURCE_DATE_EPOCH, of dist/'s
files. It describes one primary element, the project, of which each file is a package; every
file inside each binary file, with its sums; a package for each component, per architecture,
that a link took a part of, which each program STATIC_LINKs; the C library that the dynamically
linked ones DYNAMIC_LINK; and the text of each licence that the SPDX list lacks. Its namespace
is a UUID of its whole content, so that the same document has the same name, and no other."""

import hashlib
import json
import os
import re
import uuid
from datetime import datetime, timezone
from pathlib import Path

import components
import debian
from common import Stop, digest, files_below, first_line, program_name, sha256, unpack

# The SPDX licence list that the document's expressions are checked against (Debian's reuse
# carries it).
RESOURCES = Path("/usr/lib/python3/dist-packages/reuse/resources")
LICENCES = RESOURCES / "licenses.json"
EXCEPTIONS = RESOURCES / "exceptions.json"
OURS = "2026 The reports authors"
SUPPLIER = "Organization: The reports authors"
# The namespace of the UUIDs that name documents: RFC 4122's for URLs.
NAMESPACE = uuid.UUID("6ba7b811-9dad-11d1-80b4-00c04fd430c8")


def spdx_id(kind, text):
    """SPDXRef-<kind>-<text>, of letters, digits, . and -."""
    return f"SPDXRef-{kind}-{re.sub(r'[^A-Za-z0-9.-]', '-', text)}"


def escaped(version):
    """A package URL's version: what is not a letter, digit or one of .-_~ escaped."""
    return version.replace("+", "%2B").replace(":", "%3A")


def purl(name, version, arch, distro):
    """The package URL of a Debian package."""
    return f"pkg:deb/debian/{name}@{escaped(version)}?arch={arch}&distro={distro}"


def verification_code(sha1s):
    """SPDX's package verification code of the files whose SHA-1 sums are <sha1s>."""
    return hashlib.sha1("".join(sorted(sha1s)).encode()).hexdigest()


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


def write(*, sbom, dist, version, scratch, source, sources=(), built=()):
    """Writes <sbom> for the source archive <source>, the other files of the source, <sources>
    (the Debian source package's), and each binary file of <built>, records (make.Built) of
    its name, the build tree whose link maps (<program>.map) made its programs, and the root
    of the C library that its programs load (debian.c_library), or None where they load this
    machine's (a package of this machine's, or an archive, whose programs load none)."""
    created = datetime.fromtimestamp(int(os.environ["SOURCE_DATE_EPOCH"]), timezone.utc)
    project = "SPDXRef-Package-reports"
    packages = [
        {
            "SPDXID": project,
            "name": "reports",
            "versionInfo": version,
            "supplier": SUPPLIER,
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "licenseConcluded": "MIT",
            "licenseDeclared": "MIT",
            "copyrightText": OURS,
            "externalRefs": [
                {
                    "referenceCategory": "PACKAGE-MANAGER",
                    "referenceType": "purl",
                    "referenceLocator": f"pkg:generic/reports@{escaped(version)}",
                }
            ],
            "primaryPackagePurpose": "APPLICATION",
        }
    ]
    files = []
    relationships = [("SPDXRef-DOCUMENT", "DESCRIBES", project)]
    found = {}  # each component's id: the component, and the licences of what its links took

    # The C library that the packages' programs are linked against, not a part of them.
    native = os.path.realpath(first_line("gcc", "-print-file-name=libc.so.6"))

    def libc(root):
        return components.Component(*debian.owner(debian.c_library_file(root) if root else native))

    source_id = spdx_id("Package", source)
    described = [(file, None, None) for file in (source, *sources)]
    for file, tree, c_library in described + [(b.file, b.tree, b.c_library) for b in built]:
        package_id = spdx_id("Package", file)
        relationships.append((package_id, "PACKAGE_OF", project))
        licences = ["MIT"]
        sha1s = []  # of the files inside it
        if tree:
            relationships.append((package_id, "GENERATED_FROM", source_id))
            unpacked = scratch / file
            unpack(dist / file, unpacked)
            for path in files_below(unpacked):
                file_id = spdx_id("File", f"{file}/{path}")
                kind, licence, holder = "DOCUMENTATION", "MIT", OURS
                program = program_name(path)
                if re.search("(^|/)licenses/", path):
                    kind, licence, holder = "TEXT", "NOASSERTION", "NOASSERTION"
                elif program:
                    kind = "BINARY"
                    linked = ["MIT"]
                    parts = [
                        (part, "STATIC_LINK")
                        for part in components.linked([Path(tree, f"{program}.map")])
                    ]
                    if re.search(r"\.(deb|rpm)$", file):
                        parts.append((libc(c_library), "DYNAMIC_LINK"))
                    for part, link in parts:
                        component = spdx_id("Package", f"{part.name}-{part.version}-{part.arch}")
                        entry = found.setdefault(component, (part, []))
                        if link == "STATIC_LINK":
                            entry[1].append(part.licence)
                            linked.append(part.licence)
                        relationships.append((file_id, link, component))
                    licence = components.conjunction(linked)
                    licences.append(licence)
                files.append(
                    {
                        "SPDXID": file_id,
                        "fileName": f"./{path}",
                        "fileTypes": [kind],
                        "checksums": [
                            {
                                "algorithm": algorithm,
                                "checksumValue": digest(unpacked / path, algorithm),
                            }
                            for algorithm in ("SHA1", "SHA256")
                        ],
                        "licenseConcluded": licence,
                        "copyrightText": holder,
                    }
                )
                sha1s.append(files[-1]["checksums"][0]["checksumValue"])
                relationships.append((package_id, "CONTAINS", file_id))
        purpose = "ARCHIVE"
        if file == source or file in sources:
            purpose = "SOURCE"
        elif re.search(r"\.(deb|rpm)$", file):
            purpose = "INSTALL"
        # A package that holds files names them, and their verification code, as SPDX asks.
        package = {
            "SPDXID": package_id,
            "name": file,
            "packageFileName": file,
            "versionInfo": version,
            "supplier": SUPPLIER,
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": bool(sha1s),
        }
        if sha1s:
            package["packageVerificationCode"] = {
                "packageVerificationCodeValue": verification_code(sha1s)
            }
        package.update(
            {
                "checksums": [{"algorithm": "SHA256", "checksumValue": sha256(dist / file)}],
                "licenseConcluded": components.conjunction(licences),
                "licenseDeclared": "MIT",
                "copyrightText": OURS,
                "primaryPackagePurpose": purpose,
            }
        )
        packages.append(package)

    # The components, each with what its links took, and what its copyright file declares.
    references = set()
    package_sums = debian.package_sums(
        [(part.name, part.version, part.arch, part.notice) for part, _ in found.values()]
    )
    for component, (part, taken) in found.items():
        declared = components.declared(part.name, part.notice)
        # What a program contains of it; a library that it only links to dynamically, it holds
        # none of, under the licences that its package declares.
        concluded = components.conjunction(taken) if taken else declared
        references.update(re.findall(r"LicenseRef-[A-Za-z0-9.-]+", f"{concluded} {declared}"))
        locator = purl(part.name, part.version, part.arch, part.distro)
        refs = [
            {
                "referenceCategory": "PACKAGE-MANAGER",
                "referenceType": "purl",
                "referenceLocator": locator,
            }
        ]
        cpe = components.cpe(part.name, part.version)
        if cpe:
            refs.append(
                {
                    "referenceCategory": "SECURITY",
                    "referenceType": "cpe23Type",
                    "referenceLocator": cpe,
                }
            )
        packages.append(
            {
                "SPDXID": component,
                "name": part.name,
                "versionInfo": part.version,
                "supplier": "Organization: Debian",
                "downloadLocation": "NOASSERTION",
                "filesAnalyzed": False,
                "checksums": [
                    {
                        "algorithm": "SHA256",
                        "checksumValue": package_sums[(part.name, part.version, part.arch)],
                    }
                ],
                "licenseConcluded": concluded,
                "licenseDeclared": declared,
                "copyrightText": components.copyright_lines(part.notice),
                "externalRefs": refs,
                "primaryPackagePurpose": "LIBRARY",
            }
        )

    # The text of each licence that the SPDX list lacks.
    notices = [part.notice for part, _ in found.values()]
    extracted = [
        {
            "licenseId": reference,
            "name": reference.removeprefix("LicenseRef-"),
            "extractedText": components.licence_text(reference, notices),
        }
        for reference in sorted(references)
    ]

    links = [
        {"spdxElementId": a, "relationshipType": kind, "relatedSpdxElement": b}
        for a, kind, b in relationships
    ]
    creation = {
        "created": created.strftime("%Y-%m-%dT%H:%M:%SZ"),
        "creators": [SUPPLIER, f"Tool: reports-release-{version}"],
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
    document = "{\n" + ",\n".join(lines) + "\n}\n"
    # The same content gives the same name, and any change another.
    name = uuid.uuid5(NAMESPACE, document)
    Path(sbom).write_text(document.replace("@NAMESPACE@", str(name)), encoding="utf-8")
