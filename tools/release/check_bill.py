# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's part sbom: the notices and the bill of materials, held to what it finds itself."""

import json
import re
import subprocess
from pathlib import Path

import components
import debian
import sbom
import signature
from common import (
    ROOT,
    Stop,
    digest,
    files_below,
    first_line,
    listed,
    machines,
    program_name,
    run,
    say,
    sha256,
    table,
    unpack,
    windows,
)

CARRIED_TABLE = ROOT / "tools" / "release" / "carried.txt"


def carried():
    """What each kind of file must carry (tools/release/carried.txt): for each kind, and each
    architecture whose archive takes more, each package's pattern and its licences."""
    kinds = {}
    for row in table(CARRIED_TABLE):
        kinds.setdefault(row["file"], {})[row["package"]] = row["licences"].split(", ")
    return kinds


def check(v):
    Bill(v).check()


class Bill:
    """The notices and the bill of materials, held to what this finds itself, not to what the
    release derived: each kind of release file carries the notices of, and its programs
    STATIC_LINK, the components of tools/release/carried.txt, no more and no fewer; each notice
    is the copyright file of the very version that the bill names, and that version is the one
    that supplied the objects: this machine's installed package, or, for a machine whose musl
    comes from another suite, that suite's package of the version, fetched again; the bill
    itself: one primary element, every reference resolves, every licence expression parses
    against the SPDX licence list and the texts that it carries, every file of dist/ and every
    file inside each binary one has its right sums, and the .rpm's License tag is what the bill
    declares of it."""

    def __init__(self, verification):
        self.v = verification
        self.fail = verification.fail

    def check(self):
        v = self.v
        path = v.file(f"reports-{v.version}.spdx.json")
        if not path:
            return  # the listing names what is missing
        try:
            document = json.loads(path.read_text(encoding="utf-8"))
        except ValueError as error:
            self.fail(f"{path} is not JSON: {error}")
            return
        if document.get("spdxVersion") != "SPDX-2.3":
            self.fail(f"{path} is not an SPDX 2.3 document")
            return
        self.elements = {"SPDXRef-DOCUMENT": document}
        refs = []
        for item in document.get("hasExtractedLicensingInfos", []):
            if not item.get("extractedText"):
                self.fail(f"the bill of materials has no text of {item.get('licenseId')}")
            refs.append(item.get("licenseId"))
        kinds = {"packages": [], "files": []}
        for array, ids in kinds.items():
            for item in document.get(array, []):
                if item["SPDXID"] in self.elements:
                    self.fail(f"the bill of materials has two elements {item['SPDXID']}")
                self.elements[item["SPDXID"]] = item
                ids.append(item["SPDXID"])
        # The list's identifiers, but those that it deprecates, and the texts carried.
        listed_ids = sbom.licence_list()["licenses"]
        self.deprecated = {e["licenseId"] for e in listed_ids if e.get("isDeprecatedLicenseId")}
        self.known = {e["licenseId"] for e in listed_ids} - self.deprecated | set(refs)
        self.exceptions = {
            entry["licenseExceptionId"]
            for entry in json.loads(sbom.EXCEPTIONS.read_text())["exceptions"]
        }
        for id_ in kinds["packages"] + kinds["files"]:
            for field in ("licenseConcluded", "licenseDeclared"):
                if field in self.elements[id_]:
                    self.expression(f"{id_}'s {field}", self.elements[id_][field])
        for id_ in kinds["packages"]:
            if "primaryPackagePurpose" not in self.elements[id_]:
                self.fail(f"the bill of materials gives {id_} no primaryPackagePurpose")

        # Every relationship joins two elements; one element is described; what links to what.
        self.related = {}
        described = []
        for link in document.get("relationships", []):
            a, kind, b = (
                link["spdxElementId"],
                link["relationshipType"],
                link["relatedSpdxElement"],
            )
            for end in (a, b):
                if end not in self.elements:
                    self.fail(f"the bill of materials relates {a} {kind} {b}, but has no {end}")
            if kind == "DESCRIBES" and a == "SPDXRef-DOCUMENT":
                described.append(b)
            self.related.setdefault((kind, a), []).append(b)
        if len(described) != 1:
            self.fail(
                f"the bill of materials describes {len(described)} primary elements, not"
                f" one: {listed(described)}"
            )
        # The primary element has an identifier as its components do, a package URL; every
        # component a licence concluded; a package that holds no files says so.
        for id_ in described:
            refs = self.elements.get(id_, {}).get("externalRefs", [])
            if not any(ref.get("referenceType") == "purl" for ref in refs):
                self.fail(f"the bill of materials gives its primary element {id_} no purl")
        for id_ in kinds["packages"]:
            item = self.elements[id_]
            if item.get("primaryPackagePurpose") == "LIBRARY" and item.get(
                "licenseConcluded", "NOASSERTION"
            ) in ("NOASSERTION", "NONE"):
                self.fail(f"the bill of materials concludes no licence of {id_}")
            if not self.related.get(("CONTAINS", id_)) and item.get("filesAnalyzed") is not False:
                self.fail(f"the bill of materials has {id_}, which holds no file, not say so")

        # dist/'s files: each with its sum, but the bill itself and the sums and their signature,
        # which are made after it.
        self.package_of = {}
        for id_ in kinds["packages"]:
            item = self.elements[id_]
            if "packageFileName" in item:
                self.package_of[item["packageFileName"]] = item
        for file in v.present:
            if file in (path.name, "SHA256SUMS", signature.NAME):
                continue
            item = self.package_of.get(file, {})
            if item.get("checksums", [{}])[0].get("checksumValue") != sha256(v.dist / file):
                self.fail(f"the bill of materials names {file} without its sum")

        # The packages: this machine's, and the others', whose C library is their suite's.
        shipments = []
        for machine, files in v.packages_of.items():
            row = machines()[machine]
            arch, suite = row["arch"], row["suite"]
            if machine == v.this_machine:
                arch, suite = "", "installed"
            elif suite == "installed":
                suite = debian.codename()
            for file in files:
                shipments.append((file, "package", arch, suite))
        shipments += [
            (f"{v.top('windows', name)}.zip", "windows", "", "installed") for name in windows()
        ]
        shipments += [
            (f"{v.top('linux', name)}.tar.gz", "linux", machine["arch"], machine["suite"])
            for name, machine in machines().items()
        ]
        self.notices = set()  # the copyright files of the components, as this machine has them
        for shipment in shipments:
            self.shipment(*shipment)

        # Each text of a licence that the SPDX list lacks quotes its copyright file's paragraph.
        for item in document.get("hasExtractedLicensingInfos", []):
            try:
                text = components.licence_text(item.get("licenseId", ""), sorted(self.notices))
            except Stop as error:
                text = str(error)
            if item.get("extractedText") != text:
                self.fail(
                    f"the bill of materials' text of {item.get('licenseId')} is not the one of"
                    " its copyright file"
                )

        # Each .rpm's License tag is what the bill declares of it.
        for _, rpm in v.packages_of.values():
            if v.file(rpm) and rpm in self.package_of:
                tag = run(
                    "rpm",
                    "--query",
                    "--package",
                    "--queryformat",
                    "%{LICENSE}",
                    v.dist / rpm,
                    output=True,
                )
                declared = self.package_of[rpm]["licenseDeclared"]
                if tag != declared:
                    self.fail(
                        f"{rpm}: its License tag [{tag}] is not what the bill declares,"
                        f" [{declared}]"
                    )

    def expression(self, what, expression):
        """A licence expression: identifiers of the list or of the texts carried, each
        optionally WITH an exception of the list, joined by AND and OR, in balanced
        parentheses."""
        if expression in ("NOASSERTION", "NONE"):
            return
        depth, expect = 0, "operand"
        for token in expression.replace("(", " ( ").replace(")", " ) ").split():
            if expect == "operand" and token == "(":
                depth += 1
            elif expect == "operand" and token in self.known:
                expect = "operator"
            elif expect == "exception" and token in self.exceptions:
                expect = "operator"
            elif expect == "operator" and token == "WITH":
                expect = "exception"
            elif expect == "operator" and token in ("AND", "OR"):
                expect = "operand"
            elif expect == "operator" and token == ")" and depth > 0:
                depth -= 1
            elif token in self.deprecated:
                self.fail(f"{what}: [{expression}] names {token}, which the SPDX list deprecates")
                return
            else:
                self.fail(
                    f"{what}: [{expression}] is not an SPDX licence expression of the list"
                    f" {sbom.LICENCES}, at '{token}'"
                )
                return
        if expect != "operator" or depth != 0:
            self.fail(f"{what}: [{expression}] is not a whole SPDX licence expression")

    def component(self, id_, arch, suite):
        """The component that <id_> names, as this machine finds it: the package of the bill's
        name for <arch>, or for all, installed or, where the machine's musl comes from another
        suite, of the bill's version in <suite>: its version, architecture, Debian release,
        copyright file and the SHA-256 of its package file; None where the package is neither
        installed nor in the suite."""
        name, version = self.elements[id_]["name"], self.elements[id_]["versionInfo"]
        for qualified in (f"{name}:{arch}", name):
            done = run(
                "dpkg-query",
                "--show",
                "--showformat=${Version} ${Architecture}",
                qualified,
                check=False,
                stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL,
            )
            fields = done.stdout.split()
            if done.returncode == 0 and len(fields) == 2 and fields[1] in (arch, "all"):
                notice = Path(f"/usr/share/doc/{name}/copyright")
                (sum_,) = debian.sums([(name, *fields)]).values()
                return (*fields, debian.distro("installed"), notice, sum_)
        if suite == "installed":
            return None
        debs = self.v.scratch / "debs" / f"{name}-{arch}"
        try:
            debian.fetch(debs, suite, arch, [f"{name}={version}"])
        except debian.Unfetched as error:
            say(str(error))
            return None
        deb = next(debs.glob("*.deb"))
        unpack(deb, debs / "root")
        notice = debs / "root" / "usr" / "share" / "doc" / name / "copyright"
        found = debian.fields(deb, "Version", "Architecture")
        return (*found, debian.distro(suite), notice, sha256(deb))

    def facts(self, file, id_, found):
        """Fails unless the bill's element <id_> says of its component what <found> says: its
        version, package URL and CPE, the sum of its package file, and the licences that its
        copyright file declares."""
        item = self.elements[id_]
        name, version = item["name"], item["versionInfo"]
        if found is None:
            self.fail(
                f"{file}: the bill of materials names {name} {version}, which no package"
                " installed here, nor of its suite, is"
            )
            return
        found_version, arch, release, notice, sum_ = found
        if found_version != version:
            self.fail(
                f"{file}: the bill of materials names {name} {version}, but the package that"
                f" supplied it is {found_version}"
            )
        refs = {
            ref["referenceType"]: ref["referenceLocator"] for ref in item.get("externalRefs", [])
        }
        wanted = {"purl": sbom.purl(name, found_version, arch, release)}
        if components.cpe(name, found_version):
            wanted["cpe23Type"] = components.cpe(name, found_version)
        if refs != wanted:
            self.fail(f"{file}: the bill of materials refers to {name} as {refs}, not {wanted}")
        sums = [{"algorithm": "SHA256", "checksumValue": sum_}]
        if item.get("checksums") != sums:
            self.fail(
                f"{file}: the bill of materials gives {name} {version} the sums"
                f" {item.get('checksums')}, but its package file's SHA-256 is {sum_}"
            )
        if notice.exists():
            self.notices.add(notice)
            declared = components.declared(name, notice)
            if item.get("licenseDeclared") != declared:
                self.fail(
                    f"{file}: the bill of materials declares {name}"
                    f" [{item.get('licenseDeclared')}], and its copyright file [{declared}]"
                )

    def carries(self, what, names, patterns, hint):
        """Fails unless each of <patterns> matches one of <names>, and each name is matched."""
        for pattern in patterns:
            count = len([name for name in names if re.search(pattern, name)])
            if count != 1:
                self.fail(f"{what} match {pattern} {count} times, not once{hint}")
        unmatched = [name for name in names if not any(re.search(p, name) for p in patterns)]
        if unmatched:
            self.fail(f"{what} hold beside what they must: {listed(unmatched)}{hint}")

    def shipment(self, file, kind, arch, suite):
        """A binary file: its files and their sums; the components that its programs
        STATIC_LINK and its notices, as carried.txt says, each the very version's copyright file."""
        item = self.package_of.get(file)
        folder = self.v.unpacked(file)
        if not item or not folder:
            return
        inside = files_below(folder)
        paths, linked, dynamic, sha1s, programs = [], [], [], [], ["MIT"]
        for file_id in self.related.get(("CONTAINS", item["SPDXID"]), []):
            element = self.elements.get(file_id)
            if element is None:
                continue  # a dangling reference, which the bill's own check names
            path = re.sub(r"^\./", "", element.get("name", element.get("fileName", "")))
            paths.append(path)
            for checksum in element.get("checksums", []):
                algorithm = checksum["algorithm"]
                if algorithm == "SHA1":
                    sha1s.append(checksum["checksumValue"])
                if (folder / path).exists() and checksum["checksumValue"] != digest(
                    folder / path, algorithm
                ):
                    self.fail(f"the bill of materials gives {file}'s {path} the wrong {algorithm}")
            parts = self.related.get(("STATIC_LINK", file_id), [])
            linked += parts
            if not program_name(path):
                continue
            # What a program is made of: our own work, and a part of each component, under
            # some of the licences that the bill concludes of it, which are of every part that
            # any program took of it (libgcc's soft-fp code, which the portable programs for
            # arm64 take, and the .deb's do not).
            concluded = set(components.terms(element.get("licenseConcluded", "NOASSERTION")))
            licences = {
                self.elements[part]["name"]: self.elements[part]["licenseConcluded"]
                for part in parts
                if part in self.elements
            }
            whole = components.terms(components.conjunction(["MIT", *licences.values()]))
            lacking = [
                name
                for name, licence in licences.items()
                if not concluded & set(components.terms(licence))
            ]
            beyond = sorted(concluded - set(whole))
            if "MIT" not in concluded or lacking or beyond:
                self.fail(
                    f"{file}: the bill of materials concludes its {path}"
                    f" [{element.get('licenseConcluded')}], not what it is made of: MIT and"
                    f" a part of each of [{listed(sorted(licences))}]"
                    + (f", none of [{listed(lacking)}]" if lacking else "")
                    + (f", and beside them [{listed(beyond)}]" if beyond else "")
                )
            programs.append(element.get("licenseConcluded", "NOASSERTION"))
            if kind == "package":
                libraries = self.related.get(("DYNAMIC_LINK", file_id), [])
                dynamic += libraries
                names = [
                    self.elements[library]["name"]
                    for library in libraries
                    if library in self.elements
                ]
                if names != ["libc6"]:
                    self.fail(
                        f"{file}: the bill of materials has its {path} DYNAMIC_LINK"
                        f" [{listed(names)}], not libc6, the C library"
                    )
        # A package that holds files says so, with their verification code.
        if item.get("filesAnalyzed") is not True or item.get("packageVerificationCode", {}).get(
            "packageVerificationCodeValue"
        ) != sbom.verification_code(sha1s):
            self.fail(
                f"the bill of materials has {file} hold files, but not filesAnalyzed with"
                " their packageVerificationCode, as SPDX asks of a package that holds files"
            )
        if item.get("licenseConcluded") != components.conjunction(programs):
            self.fail(
                f"the bill of materials concludes {file} [{item.get('licenseConcluded')}], not"
                f" [{components.conjunction(programs)}], what its programs are"
            )
        self.v.differ(
            f"the bill of materials' files of {file}, beside what it holds", paths, inside
        )

        # What the file must carry.
        wanted = carried()
        table = {
            pattern.replace("@ARCH@", arch): licences for pattern, licences in wanted[kind].items()
        }
        patterns = list(table)
        terms_of = [*table.items(), *wanted.get(arch, {}).items()]
        hint = (
            f" (the lines '{kind}'{f' and {arch!r}' if arch else ''} of"
            " tools/release/carried.txt say what it carries)"
        )
        names = []
        host = arch or first_line("dpkg", "--print-architecture")
        for component in dict.fromkeys(linked):
            if component not in self.elements:
                continue  # a dangling reference, which the bill's own check names
            name, version = (
                self.elements[component]["name"],
                self.elements[component]["versionInfo"],
            )
            names.append(name)
            found = self.component(component, host, suite)
            self.facts(file, component, found)
            licences = [
                licence
                for pattern, terms in terms_of
                if re.search(pattern, name)
                for licence in terms
            ]
            concluded = components.terms(self.elements[component]["licenseConcluded"])
            self.v.differ(
                f"{file}: the licences that the bill of materials concludes of {name}",
                concluded,
                licences,
                hint,
            )
            shipped = list(folder.glob(f"*/licenses/{name}"))
            if found and found[3].exists() and shipped and sha256(shipped[0]) != sha256(found[3]):
                self.fail(f"{file}: licenses/{name} is not the copyright file of {name} {version}")
        for library in dict.fromkeys(dynamic):
            if library in self.elements:
                self.facts(file, library, self.component(library, host, suite))
        self.carries(f"{file}: its linked components", names, patterns, hint)
        if kind != "package":  # a package has its own copyright file, and ships no notices
            notices = [notice.name for notice in folder.glob("*/licenses/*")]
            self.carries(f"{file}: its notices", notices, patterns, hint)
