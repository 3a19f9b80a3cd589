# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The facts of the bill of materials, each derived by one function: the element of the
project, of each component, of each release file and of each file inside one, and their
relationships. The release writes them (sbom.write), from the link maps of what it built;
verify derives them again from what it finds itself (check_bill.py), and compares them with
the document, element by element."""

import hashlib
import re
from dataclasses import dataclass

import components
from common import digest, files_below, program_name, sha256

OURS = "2026 The reports authors"
SUPPLIER = "Organization: The reports authors"
PROJECT = "SPDXRef-Package-reports"
DOCUMENT = "SPDXRef-DOCUMENT"
STATIC = "STATIC_LINK"
DYNAMIC = "DYNAMIC_LINK"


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


def reference(category, kind, locator):
    return {"referenceCategory": category, "referenceType": kind, "referenceLocator": locator}


def project(version):
    """The primary element: the project, of which each release file is a package."""
    return {
        "SPDXID": PROJECT,
        "name": "reports",
        "versionInfo": version,
        "supplier": SUPPLIER,
        "downloadLocation": "NOASSERTION",
        "filesAnalyzed": False,
        "licenseConcluded": "MIT",
        "licenseDeclared": "MIT",
        "copyrightText": OURS,
        "externalRefs": [
            reference("PACKAGE-MANAGER", "purl", f"pkg:generic/reports@{escaped(version)}")
        ],
        "primaryPackagePurpose": "APPLICATION",
    }


def component_id(part):
    """The element id of a component (components.Component)."""
    return spdx_id("Package", f"{part.name}-{part.version}-{part.arch}")


def component(part, taken, sum_):
    """The element of the component <part> (components.Component), of which the links took
    parts under the licences <taken> ([] where programs only link to it dynamically), and whose
    package file's SHA-256 is <sum_>."""
    declared = components.declared(part.name, part.notice)
    refs = [reference("PACKAGE-MANAGER", "purl", purl(*component_purl(part)))]
    cpe = components.cpe(part.name, part.version)
    if cpe:
        refs.append(reference("SECURITY", "cpe23Type", cpe))
    return {
        "SPDXID": component_id(part),
        "name": part.name,
        "versionInfo": part.version,
        "supplier": "Organization: Debian",
        "downloadLocation": "NOASSERTION",
        "filesAnalyzed": False,
        "checksums": [{"algorithm": "SHA256", "checksumValue": sum_}],
        # What a program contains of it; a library that it only links to dynamically, it holds
        # none of, under the licences that its package declares.
        "licenseConcluded": components.conjunction(taken) if taken else declared,
        "licenseDeclared": declared,
        "copyrightText": components.copyright_lines(part.notice),
        "externalRefs": refs,
        "primaryPackagePurpose": "LIBRARY",
    }


def component_purl(part):
    return part.name, part.version, part.arch, part.distro


@dataclass(frozen=True)
class Link:
    """A component that a program links, and how: STATIC_LINK, where <component>.licence is
    that of what the link took of it, or DYNAMIC_LINK."""

    component: components.Component
    kind: str


@dataclass
class Derived:
    """A release file's element, the elements of the files inside it, and the relationships of
    them all."""

    package: dict
    files: list
    relationships: list  # (element, kind, related element)


def held(path, links):
    """The kind, the licence concluded and the holder of the file <path> inside a release file,
    whose programs link <links>."""
    if re.search("(^|/)licenses/", path):
        return "TEXT", "NOASSERTION", "NOASSERTION"
    if program_name(path):
        taken = [link.component.licence for link in links if link.kind == STATIC]
        return "BINARY", components.conjunction(["MIT", *taken]), OURS
    return "DOCUMENTATION", "MIT", OURS


def inside(file, folder, path, links):
    """The element of <path>, a file of the release file <file> unpacked in <folder>, whose
    programs link <links>."""
    kind, licence, holder = held(path, links)
    return {
        "SPDXID": spdx_id("File", f"{file}/{path}"),
        "fileName": f"./{path}",
        "fileTypes": [kind],
        "checksums": [
            {"algorithm": algorithm, "checksumValue": digest(folder / path, algorithm)}
            for algorithm in ("SHA1", "SHA256")
        ],
        "licenseConcluded": licence,
        "copyrightText": holder,
    }


def purpose(file, *, source):
    if source:
        return "SOURCE"
    if re.search(r"\.(deb|rpm)$", file):
        return "INSTALL"
    return "ARCHIVE"


def release_file(*, file, dist, version, source, folder=None, links=None):
    """What the bill says of dist/<file>, where <source> is the source archive's name: for a
    binary file, unpacked in <folder>, each file inside it too, whose programs link what
    <links>(program) gives (a list of Link); the source archive and the other files of the
    source hold none that the bill names."""
    package_id = spdx_id("Package", file)
    relationships = [(package_id, "PACKAGE_OF", PROJECT)]
    files, licences = [], ["MIT"]
    if folder is not None:
        relationships.append((package_id, "GENERATED_FROM", spdx_id("Package", source)))
        for path in files_below(folder):
            program = program_name(path)
            linked = links(program) if program else []
            files.append(inside(file, folder, path, linked))
            relationships += [
                (files[-1]["SPDXID"], link.kind, component_id(link.component)) for link in linked
            ]
            relationships.append((package_id, "CONTAINS", files[-1]["SPDXID"]))
            if program:
                licences.append(files[-1]["licenseConcluded"])
    sha1s = [element["checksums"][0]["checksumValue"] for element in files]
    package = file_package(
        file,
        dist,
        version,
        sha1s=sha1s,
        licence=components.conjunction(licences),
        purpose=purpose(file, source=folder is None),
    )
    return Derived(package, files, relationships)


def file_package(file, dist, version, *, sha1s, licence, purpose):
    """The element of the release file dist/<file>, analysed where it holds files, whose SHA-1
    sums are <sha1s>, concluding <licence>, of the purpose <purpose>."""
    # A package that holds files names them, and their verification code, as SPDX asks.
    package = {
        "SPDXID": spdx_id("Package", file),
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
            "licenseConcluded": licence,
            "licenseDeclared": "MIT",
            "copyrightText": OURS,
            "primaryPackagePurpose": purpose,
        }
    )
    return package


def repository(*, file, dist, version, folder, elements):
    """What the bill says of dist/<file>, the archive of the package repositories, unpacked in
    <folder>: a release file that CONTAINS each package of the release that it holds, the very
    file, by its name and sum, whose element is one of <elements>. Its own files beside them,
    the indexes and their signatures, are what apt-ftparchive and createrepo_c write of the
    packages, and hold nothing of their own: it is not analysed into files, as SPDX describes
    a distribution of packages, and concludes the licences of what it holds."""
    package_id = spdx_id("Package", file)
    relationships = [(package_id, "PACKAGE_OF", PROJECT)]
    by_file = {element.get("packageFileName"): element for element in elements}
    held = []
    for path in files_below(folder):
        element = by_file.get(path.rsplit("/", 1)[-1])
        if element and element["checksums"][0]["checksumValue"] == sha256(folder / path):
            held.append(element)
            relationships.append((package_id, "CONTAINS", element["SPDXID"]))
    licence = components.conjunction(["MIT", *(element["licenseConcluded"] for element in held)])
    package = file_package(file, dist, version, sha1s=[], licence=licence, purpose="ARCHIVE")
    return Derived(package, [], relationships)


def references(elements):
    """The LicenseRefs that <elements> conclude or declare, sorted."""
    found = set()
    for element in elements:
        expressions = f"{element['licenseConcluded']} {element['licenseDeclared']}"
        found.update(re.findall(r"LicenseRef-[A-Za-z0-9.-]+", expressions))
    return sorted(found)


def extracted(elements, notices):
    """The text of each licence that the SPDX list lacks, which <elements>, those of the
    components, name, from their copyright files <notices>."""
    return [
        {
            "licenseId": name,
            "name": name.removeprefix("LicenseRef-"),
            "extractedText": components.licence_text(name, notices),
        }
        for name in references(elements)
    ]
