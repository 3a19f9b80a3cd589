# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's part sbom: the notices and the bill of materials, held to what it finds itself."""

import json
import re
import subprocess
from dataclasses import dataclass, replace
from pathlib import Path

import bill
import components
import debian
import sbom
from common import (
    ROOT,
    Stop,
    cache,
    files_below,
    first_line,
    listed,
    machines,
    program_name,
    repository_top,
    run,
    say,
    sha256,
    source_package,
    table,
    unpack,
    windows,
)

CARRIED_TABLE = ROOT / "tools" / "release" / "carried.txt"
# The packages of another suite that verify fetches to derive their components again, each
# once, and keeps.
FETCHED = cache("bill-packages")


def carried():
    """What each kind of file must carry (tools/release/carried.txt): for each kind, and each
    architecture whose archive takes more, each package's pattern and its licences."""
    kinds = {}
    for row in table(CARRIED_TABLE):
        kinds.setdefault(row["file"], {})[row["package"]] = row["licences"].split(", ")
    return kinds


def check(v):
    Bill(v).check()


def shown(value):
    """A field's value as a message gives it: its JSON, or "none" where the field is missing."""
    return "none" if value is None else json.dumps(value, ensure_ascii=False)


@dataclass(frozen=True)
class Shipment:
    """A binary file of the release; its kind, as carried.txt names kinds; Debian's name of the
    architecture of its programs ("" for this machine's); and where its components come from,
    a Debian suite, or "installed": this machine."""

    file: str
    kind: str
    arch: str
    suite: str


class Bill:
    """The notices and the bill of materials, held to what this finds itself, not to what the
    release derived. The bill itself: one primary element, every reference resolves, every
    licence expression parses against the SPDX licence list and the texts that it carries,
    and the .rpm's License tag is what the bill declares of it. Each kind of release file
    carries the notices of, and its programs STATIC_LINK, the components of
    tools/release/carried.txt, no more and no fewer, each notice the copyright file of the
    very version that the bill names. Then every element is derived again, by the code that
    wrote it (bill.py), from what this machine finds: each component from its package (this
    machine's installed one, or, for a machine whose musl comes from another suite, that
    suite's package of the version, fetched), each release file and each file inside it from
    dist/, and compared with the bill, field by field, and so are the relationships."""

    def __init__(self, verification):
        self.v = verification
        self.fail = verification.fail
        self.wanted = []  # the elements derived again
        self.relationships = [(bill.DOCUMENT, "DESCRIBES", bill.PROJECT)]
        self.taken = {}  # the bill's id of a component: (its package here, the licences taken)
        self.resolved = {}  # (name, version, arch, suite): its package here, or None
        self.sums = {}  # (name, version, arch): the SHA-256 of a package file fetched here
        self.unresolved = set()  # the ids of components that no package here is
        self.notices = set()  # the copyright files of the components, as this machine has them

    def check(self):
        document = self.document()
        if document is None:
            return
        self.index(document)
        self.links(document)
        source = f"{self.v.top('source')}.tar.gz"
        for file in (source, *source_package(self.v.version)):
            if (self.v.dist / file).exists():
                self.derived(bill.release_file(**self.release(file, source)))
        for shipment in self.shipments():
            self.shipment(shipment, source)
        self.repository()
        self.components()
        self.compare(self.primary, bill.project(self.v.version))
        self.whole(document)
        self.texts(document)
        self.rpm_tags()

    def document(self):
        """The bill, as JSON, or None where it is missing or no SPDX 2.3 document."""
        path = self.v.file(f"reports-{self.v.version}.spdx.json")
        if not path:
            return None  # the listing names what is missing
        try:
            document = json.loads(path.read_text(encoding="utf-8"))
        except ValueError as error:
            self.fail(f"{path} is not JSON: {error}")
            return None
        if document.get("spdxVersion") != "SPDX-2.3":
            self.fail(f"{path} is not an SPDX 2.3 document")
            return None
        self.name = path.name
        return document

    def index(self, document):
        """The bill's elements by their ids, each once, and each licence expression checked."""
        self.elements = {bill.DOCUMENT: document}
        refs = []
        for item in document.get("hasExtractedLicensingInfos", []):
            if not item.get("extractedText"):
                self.fail(f"the bill of materials has no text of {item.get('licenseId')}")
            refs.append(item.get("licenseId"))
        self.ids = []
        for array in ("packages", "files"):
            for item in document.get(array, []):
                if item["SPDXID"] in self.elements:
                    self.fail(f"the bill of materials has two elements {item['SPDXID']}")
                self.elements[item["SPDXID"]] = item
                self.ids.append(item["SPDXID"])
        # The list's identifiers, but those that it deprecates, and the texts carried.
        listed_ids = sbom.licence_list()["licenses"]
        self.deprecated = {e["licenseId"] for e in listed_ids if e.get("isDeprecatedLicenseId")}
        self.known = {e["licenseId"] for e in listed_ids} - self.deprecated | set(refs)
        self.exceptions = {
            entry["licenseExceptionId"]
            for entry in json.loads(sbom.EXCEPTIONS.read_text())["exceptions"]
        }
        for id_ in self.ids:
            for field in ("licenseConcluded", "licenseDeclared"):
                if field in self.elements[id_]:
                    self.expression(f"{id_}'s {field}", self.elements[id_][field])
        self.package_of = {
            item["packageFileName"]: item
            for item in document.get("packages", [])
            if "packageFileName" in item
        }

    def links(self, document):
        """Every relationship joins two elements; one element is described; what links to
        what."""
        self.related = {}
        self.found_relationships = []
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
            if kind == "DESCRIBES" and a == bill.DOCUMENT:
                described.append(b)
            self.related.setdefault((kind, a), []).append(b)
            self.found_relationships.append((a, kind, b))
        if len(described) != 1:
            self.fail(
                f"the bill of materials describes {len(described)} primary elements, not"
                f" one: {listed(described)}"
            )
        self.primary = described[0] if len(described) == 1 else bill.PROJECT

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

    def release(self, file, source, **binary):
        """The arguments of bill.release_file for dist/<file>."""
        return dict(file=file, dist=self.v.dist, version=self.v.version, source=source, **binary)

    def derived(self, derived):
        """Compares a release file's elements, derived again, with the bill's."""
        self.compare(derived.package["SPDXID"], derived.package)
        for element in derived.files:
            self.compare(element["SPDXID"], element)
        self.relationships += derived.relationships

    def compare(self, id_, wanted):
        """Fails naming each field in which the bill's element <id_> is not <wanted>."""
        self.wanted.append(wanted)
        found = self.elements.get(id_)
        if found is None:
            return  # which the comparison of the ids names
        for field in dict.fromkeys([*wanted, *found]):
            if found.get(field) != wanted.get(field):
                self.fail(
                    f"the bill of materials' element {id_} has {field} {shown(found.get(field))},"
                    f" not {shown(wanted.get(field))}"
                )

    def whole(self, document):
        """The bill has the elements derived again, and their relationships, and no other."""
        found = [id_ for id_ in self.ids if id_ not in self.unresolved]
        self.v.differ(
            "the bill of materials' elements", found, [item["SPDXID"] for item in self.wanted]
        )
        found = [
            " ".join(link)
            for link in self.found_relationships
            if link[2] not in self.unresolved or link[1] not in (bill.STATIC, bill.DYNAMIC)
        ]
        self.v.differ(
            "the bill of materials' relationships",
            found,
            [" ".join(link) for link in self.relationships],
        )

    def shipments(self):
        """The binary files: the packages, this machine's and the others', whose C library is
        their suite's; the zips and the Linux archives."""
        found = []
        for machine, files in self.v.packages_of.items():
            row = machines()[machine]
            arch, suite = row["arch"], row["suite"]
            if machine == self.v.this_machine:
                arch, suite = "", "installed"
            elif suite == "installed":
                suite = debian.codename()
            found += [Shipment(file, "package", arch, suite) for file in files]
        found += [
            Shipment(f"{self.v.top('windows', name)}.zip", "windows", "", "installed")
            for name in windows()
        ]
        found += [
            Shipment(f"{self.v.top('linux', name)}.tar.gz", "linux", row["arch"], row["suite"])
            for name, row in machines().items()
        ]
        return found

    def repository(self):
        """The archive of the package repositories, derived again from what it holds: each of
        the packages derived here, where it is that very file."""
        file = f"{repository_top(self.v.version)}.tar.gz"
        folder = self.v.unpacked(file)
        if folder:
            self.derived(
                bill.repository(
                    file=file,
                    dist=self.v.dist,
                    version=self.v.version,
                    folder=folder,
                    elements=list(self.wanted),
                )
            )

    def resolve(self, id_, arch, suite):
        """The component that <id_> names, as this machine finds it (components.Component): the
        package of the bill's name for <arch>, or for all, installed or, where the machine's
        musl comes from another suite, of the bill's version in <suite>, fetched once into
        FETCHED; None where the package is neither installed nor in the suite."""
        name, version = self.elements[id_]["name"], self.elements[id_]["versionInfo"]
        key = (name, version, arch, suite)
        if key not in self.resolved:
            self.resolved[key] = self.installed(name, arch) or (
                None if suite == "installed" else self.fetched(name, version, arch, suite)
            )
        return self.resolved[key]

    def installed(self, name, arch):
        """This machine's package <name> for <arch>, or for all, or None."""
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
            notice = Path(f"/usr/share/doc/{name}/copyright")
            if done.returncode == 0 and len(fields) == 2 and fields[1] in (arch, "all"):
                if notice.exists():
                    distro = debian.distro("installed")
                    return components.Component(name, *fields, distro, notice)
        return None

    def fetched(self, name, version, arch, suite):
        """The package <name> <version> for <arch> of Debian <suite>, fetched once, or None."""
        folder = FETCHED / f"{suite}-{arch}" / f"{name}_{version}"
        try:
            debian.fetch(folder / "debs", suite, arch, [f"{name}={version}"])
        except debian.Unfetched as error:
            say(str(error))
            return None
        deb = next((folder / "debs").glob("*.deb"))
        notice = folder / "root" / "usr" / "share" / "doc" / name / "copyright"
        if not notice.exists():
            unpack(deb, folder / "root")
        found = debian.fields(deb, "Package", "Version", "Architecture")
        self.sums[tuple(found)] = sha256(deb)
        if not notice.exists():
            return None
        return components.Component(*found, debian.distro(suite), notice)

    def carries(self, what, names, patterns, hint):
        """Fails unless each of <patterns> matches one of <names>, and each name is matched."""
        for pattern in patterns:
            count = len([name for name in names if re.search(pattern, name)])
            if count != 1:
                self.fail(f"{what} match {pattern} {count} times, not once{hint}")
        unmatched = [name for name in names if not any(re.search(p, name) for p in patterns)]
        if unmatched:
            self.fail(f"{what} hold beside what they must: {listed(unmatched)}{hint}")

    def contained(self, shipment, item, folder):
        """The bill's files of a binary file, held to what it holds; the components that its
        programs STATIC_LINK, and those that a package's DYNAMIC_LINK, which must be the C
        library."""
        paths, linked, dynamic = [], [], []
        for file_id in self.related.get(("CONTAINS", item["SPDXID"]), []):
            element = self.elements.get(file_id)
            if element is None:
                continue  # a dangling reference, which the bill's own check names
            path = re.sub(r"^\./", "", element.get("name", element.get("fileName", "")))
            paths.append(path)
            linked += self.related.get(("STATIC_LINK", file_id), [])
            if not program_name(path) or shipment.kind != "package":
                continue
            libraries = self.related.get(("DYNAMIC_LINK", file_id), [])
            dynamic += libraries
            names = [
                self.elements[library]["name"] for library in libraries if library in self.elements
            ]
            if names != ["libc6"]:
                self.fail(
                    f"{shipment.file}: the bill of materials has its {path} DYNAMIC_LINK"
                    f" [{listed(names)}], not libc6, the C library"
                )
        self.v.differ(
            f"the bill of materials' files of {shipment.file}, beside what it holds",
            paths,
            files_below(folder),
        )
        known = [id_ for id_ in dict.fromkeys(linked) if id_ in self.elements]
        libc = [
            id_
            for id_ in dict.fromkeys(dynamic)
            if self.elements.get(id_, {}).get("name") == "libc6"
        ]
        return known, libc

    def shipment(self, shipment, source):
        """A binary file: what its programs link, as carried.txt says, each component the very
        version that this machine finds, each notice its copyright file; its elements derived
        again from what it holds."""
        item = self.package_of.get(shipment.file)
        folder = self.v.unpacked(shipment.file)
        if not item or not folder:
            return
        linked, libc = self.contained(shipment, item, folder)
        wanted = carried()
        kind, arch = shipment.kind, shipment.arch
        table_ = {pattern.replace("@ARCH@", arch): terms for pattern, terms in wanted[kind].items()}
        # An architecture's lines are what its Linux archive takes beside every one's.
        terms_of = [*table_.items(), *(wanted.get(arch, {}) if kind == "linux" else {}).items()]
        hint = (
            f" (the lines '{kind}'{f' and {arch!r}' if arch else ''} of"
            " tools/release/carried.txt say what it carries)"
        )
        host = arch or first_line("dpkg", "--print-architecture")
        links, names = [], []
        for id_ in linked:
            name = self.elements[id_]["name"]
            names.append(name)
            licences = [
                term for pattern, terms in terms_of if re.search(pattern, name) for term in terms
            ]
            found = self.found(shipment, id_, host, licences)
            if found:
                links.append(
                    bill.Link(replace(found, licence=components.conjunction(licences)), bill.STATIC)
                )
        for id_ in libc:
            found = self.found(shipment, id_, host, [])
            if found:
                links.append(bill.Link(found, bill.DYNAMIC))
        self.carries(f"{shipment.file}: its linked components", names, list(table_), hint)
        if kind != "package":  # a package has its own copyright file, and ships no notices
            notices = [notice.name for notice in folder.glob("*/licenses/*")]
            self.carries(f"{shipment.file}: its notices", notices, list(table_), hint)
        self.derived(
            bill.release_file(
                **self.release(shipment.file, source, folder=folder, links=lambda _: links)
            )
        )

    def found(self, shipment, id_, host, licences):
        """The component <id_> of the bill, which <shipment>'s programs link, taking <licences>
        of it, as this machine finds it; its notice, where the file ships one, is the copyright
        file of that package."""
        element = self.elements[id_]
        name, version = element["name"], element["versionInfo"]
        found = self.resolve(id_, host, shipment.suite)
        if found is None:
            self.unresolved.add(id_)
            self.fail(
                f"{shipment.file}: the bill of materials names {name} {version}, which no package"
                " installed here, nor of its suite, is"
            )
            return None
        self.taken.setdefault(id_, (found, []))[1].extend(licences)
        self.notices.add(found.notice)
        folder = self.v.unpacked(shipment.file)
        shipped = list(folder.glob(f"*/licenses/{name}"))
        if shipped and sha256(shipped[0]) != sha256(found.notice):
            self.fail(
                f"{shipment.file}: licenses/{name} is not the copyright file of {name} {version}"
            )
        return found

    def components(self):
        """Each component's element derived again from its package here, and compared."""
        wanted = [
            (found.name, found.version, found.arch)
            for found, _ in self.taken.values()
            if (found.name, found.version, found.arch) not in self.sums
        ]
        sums = {**(debian.sums(wanted) if wanted else {}), **self.sums}
        for id_, (found, taken) in self.taken.items():
            self.compare(
                id_, bill.component(found, taken, sums[(found.name, found.version, found.arch)])
            )

    def texts(self, document):
        """The bill carries the text of each licence that the SPDX list lacks, which its
        components name, each the paragraph of its copyright file."""
        found = document.get("hasExtractedLicensingInfos", [])
        components_ = [
            item for item in self.wanted if item.get("primaryPackagePurpose") == "LIBRARY"
        ]
        self.v.differ(
            "the bill of materials' texts of licences",
            [item.get("licenseId") for item in found],
            bill.references(components_),
        )
        for item in found:
            try:
                text = components.licence_text(item.get("licenseId", ""), sorted(self.notices))
            except Stop as error:
                text = str(error)
            if item.get("extractedText") != text:
                self.fail(
                    f"the bill of materials' text of {item.get('licenseId')} is not the one of"
                    " its copyright file"
                )

    def rpm_tags(self):
        """Each .rpm's License tag is what the bill declares of it."""
        for _, rpm in self.v.packages_of.values():
            if self.v.file(rpm) and rpm in self.package_of:
                tag = run(
                    "rpm",
                    "--query",
                    "--package",
                    "--nosignature",
                    "--queryformat",
                    "%{LICENSE}",
                    self.v.dist / rpm,
                    output=True,
                )
                declared = self.package_of[rpm]["licenseDeclared"]
                if tag != declared:
                    self.fail(
                        f"{rpm}: its License tag [{tag}] is not what the bill declares,"
                        f" [{declared}]"
                    )
