# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's part repository: the release's package repositories, reports-V-repository.tar.gz
(repository.py), held to the release's own packages and to the key that signed its sums, as
apt and dnf take them, and more strictly.

The archive holds exactly what repository.py makes, and nothing beside. Each suite of the apt
repository has its Release, its InRelease and Release.gpg, and a Packages and a Packages.xz for
each of its architectures: Release gives the fields that repository.py writes, dated
SOURCE_DATE_EPOCH, no Valid-Until and no sum but SHA-256, and the sum and size of each index,
and no other; InRelease signs Release's very bytes, and it and Release.gpg are good signatures
by the key that signed SHA256SUMS.asc, by verify's policy. Each Packages.xz decompresses to its
Packages, which lists each .deb of its architecture once, with its path in the pool, its size,
its sum and its control fields. The rpm-md repository's repomd.xml gives the sums and sizes of
its metadata, dated SOURCE_DATE_EPOCH, repomd.xml.asc signs it, and its primary metadata lists
each RPM once, with its sum, its size and its header's name, version and architecture. Every
package of either is the release's own, byte for byte. A release that is not signed has no
signature in its repositories either.

holds() checks the repositories of any release, of its folder, version and time, and its
signer: this release's, or one that it upgrades from."""

import hashlib
import lzma
import xml.etree.ElementTree as ElementTree

import check_files
import debian
import repository
import signature
from check_packages import rpm_query
from common import files_below, listed, machines, packages, repository_top, run, say, sha256, unpack

# The sums that apt no longer trusts, which a Release must not carry.
WEAK = ("MD5Sum", "SHA1")
# The metadata of the rpm-md repository, each compressed, beside repomd.xml.
RPM_MD = ("primary", "filelists", "other")
REPO = "{http://linux.duke.edu/metadata/repo}"
COMMON = "{http://linux.duke.edu/metadata/common}"


def check(v):
    holds(v, v.dist, v.version, v.epoch, v.signer)


def holds(v, dist, version, seconds, signer):
    """Fails, through <v> (verify's Verification: its fail and differ, its keyring and its
    scratch folder), naming every fault of the repositories of the release <version> whose
    files are in the folder <dist>, made at <seconds>, whose SHA256SUMS.asc <signer> checked
    (signature.Checked, or None where none is checked)."""
    Repositories(v, dist, version, seconds, signer).check()


class Repositories:
    """The repositories of a release, unpacked, and what they must be."""

    def __init__(self, v, dist, version, seconds, signer):
        self.v, self.fail = v, v.fail
        self.dist, self.version, self.seconds, self.signer = dist, version, seconds, signer
        self.top = repository_top(version)
        self.name = f"{self.top}.tar.gz"
        self.signed = (dist / signature.NAME).exists()
        self.folder = v.scratch / "repositories" / version
        # Each machine's architecture, as Debian names it: its .deb and its RPM.
        self.packages = {machines()[m]["arch"]: pair for m, pair in packages(version).items()}

    def shown(self, path):
        """<path> of the unpacked archive, as its messages name it."""
        return str(path.relative_to(self.folder))

    def check(self):
        archive = self.dist / self.name
        if not archive.is_file():
            self.fail(f"{self.dist} has no {self.name}, which the part repository reads")
            return
        unpack(archive, self.folder)
        before = len(self.v.failures)
        self.listing()
        apt = self.folder / self.top / "apt"
        for suite in repository.suites():
            self.suite(apt, suite)
        self.pool(apt / repository.POOL, [deb for deb, _ in self.packages.values()])
        self.rpm_md(self.folder / self.top / "rpm")
        self.pool(self.folder / self.top / "rpm", [rpm for _, rpm in self.packages.values()])
        if self.signer is None and self.signed:
            say(f"checked no signature of {self.name}, as none of SHA256SUMS is checked")
        if len(self.v.failures) == before:
            how = f", signed by the key {self.signer.key}" if self.signer else ""
            say(
                f"{self.name}: the suites {listed(s.codename for s in repository.suites())} and"
                f" the rpm-md repository list exactly the release's packages{how}"
            )

    def listing(self):
        """The archive holds the files that repository.py makes, and no other."""
        top, apt = self.top, f"{self.top}/apt"
        wanted = [f"{apt}/{repository.POOL}/{deb}" for deb, _ in self.packages.values()]
        signatures = ("InRelease", "Release.gpg") if self.signed else ()
        for suite in repository.suites():
            wanted += [f"{apt}/{suite.folder}/{file}" for file in ("Release", *signatures)]
            wanted += [f"{apt}/{suite.folder}/{index}" for index in indexes(suite)]
        wanted += [f"{top}/rpm/{rpm}" for _, rpm in self.packages.values()]
        metadata = ["repomd.xml", *(f"{kind}.xml.xz" for kind in RPM_MD)]
        metadata += ["repomd.xml.asc"] if self.signed else []
        wanted += [f"{top}/rpm/repodata/{file}" for file in metadata]
        self.v.differ(
            f"{self.name}, beside the files of its repositories",
            files_below(self.folder),
            sorted(wanted),
            "" if self.signed else f" (none signed, as the release has no {signature.NAME})",
        )

    def suite(self, apt, suite):
        """A suite of the apt repository: its Release, its signatures and its indexes."""
        base = apt / suite.folder
        release = base / "Release"
        if release.is_file():
            self.release(release, suite)
            if self.signer:
                self.release_signatures(release)
        for arch in suite.architectures:
            self.index(apt, base / repository.COMPONENT / f"binary-{arch}", arch)

    def release(self, release, suite):
        """Release's fields are repository.py's, and its SHA256 gives each index's sum."""
        name = self.shown(release)
        fields = (debian.stanzas(release.read_text(encoding="utf-8", errors="replace")) or [{}])[0]
        if "Valid-Until" in fields:
            self.fail(
                f"{name} has a Valid-Until, {fields['Valid-Until']}, after which apt refuses it,"
                " where a release signs its repositories once and never again"
            )
        weak = [field for field in WEAK if field in fields]
        if weak:
            self.fail(f"{name} lists the sums {listed(weak)}, which apt no longer trusts")
        wanted = repository.release_fields(self.version, suite, self.seconds)
        self.v.differ(
            f"{name}'s fields, beside its SHA256",
            [
                f"{field}: {value}" if "\n" not in value else field
                for field, value in fields.items()
                if field not in ("SHA256", "Valid-Until", *WEAK)
            ],
            [f"{field}: {value}" for field, value in wanted.items()],
        )
        if "SHA256" not in fields:
            self.fail(f"{name} has no SHA256 sums of its indexes, which apt checks them by")
            return
        files = indexes(suite)
        self.v.differ(
            f"{name}'s SHA256, beside the sums and sizes of its indexes",
            [" ".join(line.split()) for line in fields["SHA256"].split("\n") if line.strip()],
            [
                f"{sha256(release.parent / file)} {(release.parent / file).stat().st_size} {file}"
                for file in files
                if (release.parent / file).is_file()
            ],
        )

    def release_signatures(self, release):
        """InRelease signs Release's bytes, clear-signed, and Release.gpg is its detached
        signature, both by the key that signed SHA256SUMS.asc."""
        clear = release.with_name("InRelease")
        if clear.is_file():
            name = self.shown(clear)
            if check_files.clear_signature(self.v, clear, self.signer, name=name):
                if signature.signed_content(clear) != release.read_bytes():
                    self.fail(
                        f"{name} signs a text that is not {self.shown(release)}, byte for byte"
                    )
        detached = release.with_name("Release.gpg")
        if detached.is_file():
            check_files.signed_by(
                self.v, detached, self.signer, name=self.shown(detached), data=release
            )

    def index(self, apt, binaries, arch):
        """A Packages and its Packages.xz: each .deb of <arch> once, as it is in the pool."""
        index = binaries / "Packages"
        if not index.is_file():
            return  # which the listing names
        compressed = binaries / "Packages.xz"
        if compressed.is_file() and decompressed(compressed) != index.read_bytes():
            self.fail(
                f"{self.shown(compressed)} is not {self.shown(index)}, compressed: it"
                " decompresses to other bytes"
            )
        stanzas = debian.stanzas(index.read_text(encoding="utf-8", errors="replace"))
        deb = self.packages.get(arch, ("", ""))[0]
        wanted = [f"{repository.POOL}/{deb}"] if deb else []
        self.entries(index, [stanza.get("Filename", "") for stanza in stanzas], wanted)
        for stanza in stanzas:
            path = apt / stanza.get("Filename", "")
            if stanza.get("Filename") in wanted and path.is_file():
                control = debian.stanzas(run("dpkg-deb", "--field", path, output=True))[0]
                right = {
                    **control,
                    "Filename": stanza["Filename"],
                    "Size": str(path.stat().st_size),
                    "SHA256": sha256(path),
                }
                self.entry(index, stanza["Filename"], stanza, right)

    def entries(self, index, found, wanted):
        """The packages that <index> lists, <found>, are <wanted>, each once."""
        self.v.differ(f"the packages of {self.shown(index)}, beside the release's", found, wanted)
        for package in dict.fromkeys(found):
            if found.count(package) > 1:
                self.fail(
                    f"{self.shown(index)} lists {package} {found.count(package)} times, not once"
                )

    def entry(self, index, package, found, wanted):
        """Fails naming each field of <index>'s entry of <package>, <found>, that is not as it
        is in <wanted>, what the package itself gives."""
        for field in dict.fromkeys([*wanted, *found]):
            if found.get(field) != wanted.get(field):
                self.fail(
                    f"{self.shown(index)}: its entry of {package} has {field}"
                    f" [{found.get(field, '')}], not [{wanted.get(field, '')}], the package's own"
                )

    def pool(self, folder, names):
        """Each package of <folder> is the release's file of its name, byte for byte."""
        for name in names:
            path, shipped = folder / name, self.dist / name
            if path.is_file() and shipped.is_file() and path.read_bytes() != shipped.read_bytes():
                self.fail(f"{self.shown(path)} is not the release's {name}, byte for byte")

    def rpm_md(self, folder):
        """repomd.xml, its signature, the sums and sizes of the metadata, and the packages that
        the primary metadata lists."""
        repomd = folder / "repodata" / "repomd.xml"
        root = self.xml(repomd, repomd.read_bytes()) if repomd.is_file() else None
        if root is None:
            return
        signed = repomd.with_name("repomd.xml.asc")
        if self.signer and signed.is_file():
            check_files.signed_by(self.v, signed, self.signer, name=self.shown(signed), data=repomd)
        revision = root.findtext(f"{REPO}revision", "")
        if revision != str(self.seconds):
            self.fail(
                f"{self.shown(repomd)}: its revision is [{revision}], not [{self.seconds}],"
                " SOURCE_DATE_EPOCH"
            )
        data = {item.get("type", ""): item for item in root.findall(f"{REPO}data")}
        self.v.differ(
            f"{self.shown(repomd)}'s metadata, beside what createrepo_c makes",
            [f"{kind} {location(item, REPO)}" for kind, item in data.items()],
            [f"{kind} repodata/{kind}.xml.xz" for kind in RPM_MD],
        )
        for kind in RPM_MD:
            path = folder / "repodata" / f"{kind}.xml.xz"
            if kind in data and path.is_file():
                self.metadata(repomd, kind, data[kind], path)
        primary = folder / "repodata" / "primary.xml.xz"
        if primary.is_file():
            self.primary(folder, primary)

    def metadata(self, repomd, kind, item, path):
        """repomd.xml's entry of the metadata <kind>, <item>, gives <path>'s sums and sizes,
        compressed and not, and is dated SOURCE_DATE_EPOCH."""
        opened = decompressed(path)
        wanted = {
            "checksum": f"sha256 {sha256(path)}",
            "size": str(path.stat().st_size),
            "timestamp": str(self.seconds),
        }
        if opened is not None:
            wanted["open-checksum"] = f"sha256 {hashlib.sha256(opened).hexdigest()}"
            wanted["open-size"] = str(len(opened))
        for field, right in wanted.items():
            element = item.find(f"{REPO}{field}")
            found = "" if element is None else (element.text or "")
            if field.endswith("checksum") and element is not None:
                found = f"{element.get('type')} {found}"
            if found != right:
                self.fail(
                    f"{self.shown(repomd)}: its {kind} metadata has {field} [{found}], not"
                    f" [{right}], {path.name}'s"
                )

    def primary(self, folder, primary):
        """The primary metadata lists each RPM once, as its file and its header give it."""
        root = self.xml(primary, decompressed(primary))
        if root is None:
            return
        items = root.findall(f"{COMMON}package")
        wanted = [rpm for _, rpm in self.packages.values()]
        self.entries(primary, [location(item, COMMON) for item in items], wanted)
        for item in items:
            path = folder / location(item, COMMON)
            if location(item, COMMON) not in wanted or not path.is_file():
                continue
            version = item.find(f"{COMMON}version")
            version = {} if version is None else version.attrib
            checksum = item.find(f"{COMMON}checksum")
            size = item.find(f"{COMMON}size")
            found = {
                "name": item.findtext(f"{COMMON}name", ""),
                "version": "{}:{}-{}".format(
                    *(version.get(k, "") for k in ("epoch", "ver", "rel"))
                ),
                "arch": item.findtext(f"{COMMON}arch", ""),
                "checksum": "" if checksum is None else f"{checksum.get('type')} {checksum.text}",
                "size": "" if size is None else size.get("package", ""),
            }
            header = rpm_query(
                path, "--queryformat=%{NAME}\n%{EPOCHNUM}:%{VERSION}-%{RELEASE}\n%{ARCH}"
            )
            right = dict(zip(("name", "version", "arch"), header.split("\n")))
            right.update(checksum=f"sha256 {sha256(path)}", size=str(path.stat().st_size))
            self.entry(primary, location(item, COMMON), found, right)

    def xml(self, path, data):
        """The root of the XML <data> of <path>, or None where it is none."""
        try:
            if data is None:
                raise ElementTree.ParseError("it does not decompress")
            return ElementTree.fromstring(data)
        except ElementTree.ParseError as error:
            self.fail(f"{self.shown(path)} is not XML, as rpm-md's metadata is: {error}")
            return None


def indexes(suite):
    """The indexes of <suite> (repository.Suite), below its folder: a Packages and its
    Packages.xz for each of its architectures."""
    return [
        f"{repository.COMPONENT}/binary-{arch}/{name}"
        for arch in suite.architectures
        for name in ("Packages", "Packages.xz")
    ]


def location(item, namespace):
    """Where rpm-md's <item> says its file is, in the repository."""
    found = item.find(f"{namespace}location")
    return "" if found is None else found.get("href", "")


def decompressed(path):
    """The bytes that the xz file <path> holds, or None where it is none."""
    try:
        return lzma.decompress(path.read_bytes(), format=lzma.FORMAT_XZ)
    except lzma.LZMAError:
        return None
