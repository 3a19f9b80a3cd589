# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The plants of release_faults.py's cases: each changes a copy of a real release's dist/ (or
a clone of the repository) as its case says, through faults.Planted, which keeps the other
files and members as they were."""

import copy
import gzip
import os
import re
import subprocess
import tarfile

from common import epoch, members, rpm_version, sha256, version
from faults import member

LINUX = "reports-V-linux-x86_64.tar.gz"
TOP = "reports-V-linux-x86_64/"
WINDOWS = "reports-V-windows-x86_64.zip"
SOURCE = "reports-V.tar.gz"
DEB = "reports_V-1_amd64.deb"
RPM = "reports-V-1.x86_64.rpm"
DSC = "reports_V-1.dsc"
PACKAGING = "reports_V-1.debian.tar.xz"
ORIG = "reports_V.orig.tar.gz"
BILL = "reports-V.spdx.json"


def added(entries, name, data, *, mode=0o644, kind=None):
    """<entries> of a .tar.gz with a member <name> beside, like the first file's."""
    info = copy.copy(next(entry.info for entry in entries if entry.info.isfile()))
    info.name, info.mode = name, mode
    if kind is not None:
        info.type, info.linkname, data = kind, "credit", None
    entries.append(type(entries[0])(info, data))


def in_linux(edit):
    """A plant: the x86_64 Linux archive with <edit>(planted, entries) applied, sealed."""

    def plant(p):
        p.tar(LINUX, lambda entries: edit(p, entries))
        p.values.update(file=p.path(LINUX).name, top=p.path(LINUX).name[: -len(".tar.gz")])
        p.seal()

    return plant


def outside(p, entries):
    added(entries, "audit", b"audit\n")


def symlink(p, entries):
    added(entries, p.named(f"{TOP}bin/sh"), None, kind=tarfile.SYMTYPE)


def mode(p, entries):
    member(entries, "/README.md").info.mode = 0o666


def extra(p, entries):
    added(entries, p.named(f"{TOP}bin/audit"), b"audit\n")


def heavy(p, entries):
    added(entries, p.named(f"{TOP}licenses/padding"), os.urandom(200_000))


def foreign_program(p, entries):
    """bin/credit of the i686 archive in the x86_64 one."""
    other = p.scratch / "i686"
    p.unpack("reports-V-linux-i686.tar.gz", other)
    member(entries, "/bin/credit").data = next(other.rglob("bin/credit")).read_bytes()


def dynamic_program(p, entries):
    """bin/credit of the .deb, linked dynamically, in the Linux archive."""
    other = p.scratch / "deb"
    p.unpack(DEB, other)
    member(entries, "/bin/credit").data = (other / "usr" / "bin" / "credit").read_bytes()


def padded_program(p, entries):
    credit = member(entries, "/bin/credit")
    credit.data += os.urandom(40_000)  # after the ELF's sections, which nothing loads


def executable(p, entries):
    """bin/credit of type EXEC, not DYN (e_type, the 16th byte of its ELF header)."""
    credit = member(entries, "/bin/credit")
    credit.data = credit.data[:16] + b"\x02" + credit.data[17:]


def without_programs(p, entries):
    entries[:] = [entry for entry in entries if "/bin" not in entry.info.name]
    p.values["inside"] = p.path(LINUX).name[: -len(".tar.gz")] + "/bin"


def without_licence(p, entries):
    entries.remove(member(entries, "/LICENSE"))


def in_aarch64(p):
    """bin/credit of the x86_64 archive, aligned to 4 KiB pages, in the aarch64 one, whose
    kernels may have 64 KiB pages."""
    other = p.scratch / "x86_64"
    p.unpack(LINUX, other)

    def edit(entries):
        credit = member(entries, "/bin/credit")
        credit.data = next(other.rglob("bin/credit")).read_bytes()

    name = "reports-V-linux-aarch64.tar.gz"
    p.tar(name, edit)
    p.values["top"] = p.path(name).name[: -len(".tar.gz")]
    p.seal()


def source_file(p, entries):
    licence = member(entries, "/LICENSE")
    licence.data += b"and more\n"


def spec_build(p, entries):
    spec = member(entries, "/reports.spec")
    spec.data = spec.data.replace(b"%cmake_build\n", b"%cmake_build -t credit\n", 1)


def readme(text):
    def edit(p, entries):
        member(entries, "/README.md").data = text.encode()

    return edit


def man_page(p):
    def edit(tree):
        page = tree / "usr" / "share" / "man" / "man1" / "credit.1.gz"
        data = gzip.decompress(page.read_bytes()) + b'.\\" and more\n'
        page.unlink()
        page.write_bytes(gzip.compress(data, mtime=0))

    p.deb(DEB, edit)
    p.values["file"] = p.path(DEB).name
    p.seal()


def in_deb(edit):
    """A plant: this machine's .deb with <edit>(tree) applied to its unpacked tree, sealed."""

    def plant(p):
        p.deb(DEB, edit)
        p.values["file"] = p.path(DEB).name
        p.seal()

    return plant


def deb_extra(tree):
    (tree / "usr" / "share" / "doc" / "reports" / "audit").write_text("audit\n")


def deb_extra_program(tree):
    (tree / "usr" / "bin" / "audit").write_text("audit\n")


def deb_script(tree):
    (tree / "DEBIAN" / "postinst").write_text("#!/bin/sh\n")
    (tree / "DEBIAN" / "postinst").chmod(0o755)


def control(old, new):
    def edit(tree):
        path = tree / "DEBIAN" / "control"
        path.write_text(path.read_text().replace(old, new, 1))

    return edit


def dsc_version(p):
    p.dsc(lambda text: text.replace(f"Version: {p.version}-1", "Version: 0.9-1"))
    p.values["file"] = p.path(DSC).name
    p.seal()


def dsc_sum(p):
    def edit(text):
        old = sha256(p.path(ORIG))
        p.values.update(old=old, new="0" * 64)
        return text.replace(f" {old} ", f" {'0' * 64} ")

    p.dsc(edit)
    p.values["file"] = p.path(DSC).name
    p.seal()


def orig_repacked(p):
    """An upstream tarball of the same files, gzipped again, and the .dsc's sums of it."""
    p.write(ORIG, gzip.compress(gzip.decompress(p.path(ORIG).read_bytes()), mtime=1))
    p.dsc_sums()
    p.values.update(orig=p.path(ORIG).name, source=p.path(SOURCE).name)
    p.seal()


def in_source(edit):
    """A plant: the source archive with <edit>(planted, entries) applied, sealed."""

    def plant(p):
        p.tar(SOURCE, lambda entries: edit(p, entries))
        p.values["file"] = p.path(SOURCE).name
        p.seal()

    return plant


def release_version(p, entries):
    member(entries, "/.release-version").data = b"9.9.9\n"


def release_maintainer(p, entries):
    """A maintainer without an address, which no Maintainer field may name."""
    member(entries, "/.release-maintainer").data = b"nobody\n"


def source_extra(p, entries):
    added(entries, p.named("reports-V/audit"), b"audit\n")


def spec_version(p, entries):
    spec = member(entries, "/reports.spec")
    spec.data = spec.data.replace(b"Version: ", b"Version: 9.9.9 #", 1)


def zip_extra(p):
    def edit(entries):
        info = copy.copy(entries[0].info)
        info.filename = p.named("reports-V-windows-x86_64/audit.exe")
        entries.append(type(entries[0])(info, b"MZ"))

    p.zip(WINDOWS, edit)
    p.values["file"] = p.path(WINDOWS).name
    p.seal()


SPEC = """Name: reports
Version: @VERSION@
Release: 2
Summary: the programs alone
License: MIT
AutoReqProv: no
%global debug_package %{nil}
%description
The programs alone, and no C library required.
%install
mkdir -p %{buildroot}/usr/bin
cp @CREDIT@ %{buildroot}/usr/bin/credit
%post
true
%files
/usr/bin/credit
"""


def rpm_of_its_own(p):
    """An .rpm that rpmbuild makes of a spec of its own: of release 2, holding bin/credit
    alone, requiring nothing, with a %post scriptlet."""
    unpacked = p.scratch / "rpm"
    p.unpack(RPM, unpacked)
    spec = p.scratch / "reports.spec"
    credit = unpacked / "usr" / "bin" / "credit"
    version = rpm_version(p.version)
    spec.write_text(SPEC.replace("@VERSION@", version).replace("@CREDIT@", str(credit)))
    top = p.scratch / "rpmbuild"
    subprocess.run(
        ["rpmbuild", "-bb", "--quiet", f"--define=_topdir {top}", spec],
        check=True,
        capture_output=True,
    )
    p.replace(RPM, next(top.glob("RPMS/*/*.rpm")))
    p.values.update(
        file=p.path(RPM).name,
        wanted=f"reports {version} 1 x86_64",
        lacking=", ".join(path for path in members("rpm") if path != "bin/credit"),
    )
    p.seal()


def in_packaging(edit):
    """A plant: the source package's debian.tar.xz with <edit>(entries) applied, the .dsc's
    sums of it rewritten, sealed."""

    def plant(p):
        p.packaging(edit)
        p.values.update(file=p.path(PACKAGING).name, dsc=p.path(DSC).name, deb=p.path(DEB).name)
        p.seal()

    return plant


def rules(entries):
    member(entries, "debian/rules").data += b"# and more\n"


def changelog(entries):
    log = member(entries, "debian/changelog")
    older = (
        b"reports (0.9-1) unstable; urgency=medium\n\n  * An older version.\n\n"
        b" -- reports <a@example.org>  Sat, 01 Jan 2000 00:00:00 +0000\n\n"
    )
    log.data = older + log.data


def without_copyright(entries):
    entries.remove(member(entries, "debian/copyright"))


def copyright_holders(entries):
    """debian/copyright without its Copyright fields' holders."""
    text = member(entries, "debian/copyright")
    text.data = re.sub(rb"^Copyright: .*$", b"Copyright: 2026 nobody", text.data, flags=re.M)


def copyright_licences(entries):
    text = member(entries, "debian/copyright")
    text.data = re.sub(rb"^License: Expat$", b"License: GPL-2+", text.data, flags=re.M)


def bill_text(text):
    def plant(p):
        p.write(BILL, text)
        p.values["path"] = p.path(BILL)
        p.seal()

    return plant


def in_bill(edit, *, resummed=True):
    """A plant: the bill of materials with <edit>(planted, document) applied, its sums of
    dist/'s files rewritten (but where not <resummed>), sealed."""

    def plant(p):
        p.bill(lambda document: edit(p, document))
        p.values.update(bill=p.path(BILL).name)
        if resummed:
            p.seal()
        else:
            p.sums()
            p.sign()

    return plant


def package(document, file):
    """The bill's element of the file <file> of dist/."""
    return next(item for item in document["packages"] if item.get("packageFileName") == file)


def no_text(p, document):
    item = document["hasExtractedLicensingInfos"][0]
    item["extractedText"] = ""
    p.values["id"] = item["licenseId"]


def twice(p, document):
    document["files"].append(dict(document["files"][0]))
    p.values["id"] = document["files"][0]["SPDXID"]


def no_purpose(p, document):
    item = package(document, p.named(SOURCE))
    del item["primaryPackagePurpose"]
    p.values["id"] = item["SPDXID"]


def dangling(p, document):
    document["relationships"].append(
        {
            "spdxElementId": "SPDXRef-DOCUMENT",
            "relationshipType": "DESCRIBES",
            "relatedSpdxElement": "SPDXRef-Nothing",
        }
    )


def files_analyzed(p, document):
    document["packages"][0]["filesAnalyzed"] = True


def source_sum(p, document):
    package(document, p.named(SOURCE))["checksums"][0]["checksumValue"] = "0" * 64
    p.values["file"] = p.named(SOURCE)


def licence(expression):
    def edit(p, document):
        item = document["files"][0]  # the x86_64 archive's LICENSE
        item["licenseConcluded"] = expression
        p.values["id"] = item["SPDXID"]

    return edit


def inner_sum(p, document):
    item = document["files"][0]
    checksum = next(sum_ for sum_ in item["checksums"] if sum_["algorithm"] == "SHA256")
    checksum["checksumValue"] = "0" * 64
    p.values.update(file=p.named(LINUX), path=item["fileName"][2:])


def rpm_licence(p, document):
    package(document, p.named(RPM))["licenseDeclared"] = "Apache-2.0"
    p.values["file"] = p.named(RPM)


def component_version(p, document):
    """musl-dev of the x86_64 archive, installed here, of another version."""
    item = next(
        i
        for i in document["packages"]
        if i["SPDXID"].startswith("SPDXRef-Package-musl-dev-") and i["SPDXID"].endswith("-amd64")
    )
    p.values.update(found=item["versionInfo"], file=p.named(LINUX))
    item["versionInfo"] = "0.9-1"


def generated_elsewhere(p, document):
    """The x86_64 archive made from the .dsc, not from the source archive."""
    item = package(document, p.named(LINUX))
    link = next(
        link
        for link in document["relationships"]
        if link["spdxElementId"] == item["SPDXID"] and link["relationshipType"] == "GENERATED_FROM"
    )
    p.values.update(id=item["SPDXID"], source=link["relatedSpdxElement"])
    link["relatedSpdxElement"] = package(document, p.named(DSC))["SPDXID"]
    p.values["dsc"] = link["relatedSpdxElement"]


def primary_version(p, document):
    """The project of another version, and so of another package URL."""
    item = document["packages"][0]
    item["versionInfo"] = "9.9.9"
    item["externalRefs"][0]["referenceLocator"] = "pkg:generic/reports@9.9.9"


def extra_element(p, document):
    """A component that nothing links."""
    item = dict(document["packages"][-1], SPDXID="SPDXRef-Package-audit", name="audit")
    document["packages"].append(item)


def extra_text(p, document):
    document["hasExtractedLicensingInfos"].append(
        {"licenseId": "LicenseRef-audit", "name": "audit", "extractedText": "audit"}
    )


# The boots' refusals, in a clone whose kernel table a plant rewrites, of dist/'s x86_64 archive.
KERNEL = (
    "x86_64 amd64 bookworm linux-image-amd64 6.1 4 required x86_64 qemu-system-x86 ttyS0 -M q35"
)


def kernels(line):
    """A plant: the kernel table of <line> alone, and a dist/ of the x86_64 archive alone."""

    def plant(clone):
        def edit(text):
            return "".join(row for row in text.splitlines(True) if row.startswith("#")) + line

        clone.edit("cmake/kernels.txt", edit)
        clone.commit("A kernel table of one line")
        dist = clone.path / "dist-x86_64"
        dist.mkdir()
        name = re.sub(r"(?<=[-_])V(?=[-._])", version(clone.path, epoch(clone.path))[0], LINUX)
        os.link(clone.release / name, dist / name)
        clone.values.update(table=clone.path / "cmake" / "kernels.txt")

    return plant


def in_zip(edit):
    """A plant: the x86_64 zip with <edit>(planted, entries) applied, sealed."""

    def plant(p):
        p.zip(WINDOWS, lambda entries: edit(p, entries))
        p.values["top"] = p.path(WINDOWS).name[: -len(".zip")]
        p.seal()

    return plant


def not_pe(p, entries):
    member(entries, "/credit.exe").data = b"MZ, and no more\n"


def foreign_exe(p, entries):
    other = p.scratch / "i686"
    p.unpack("reports-V-windows-i686.zip", other)
    member(entries, "/credit.exe").data = next(other.rglob("credit.exe")).read_bytes()


def foreign_package_program(p):
    """usr/bin/credit of the arm64 .deb in the amd64 one."""
    other = p.scratch / "arm64"
    p.unpack("reports_V-1_arm64.deb", other)

    def edit(tree):
        credit = tree / "usr" / "bin" / "credit"
        credit.unlink()
        credit.write_bytes((other / "usr" / "bin" / "credit").read_bytes())
        credit.chmod(0o755)

    p.deb(DEB, edit)
    p.values["file"] = p.path(DEB).name
    p.seal()
