# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults of the packages, the source package, the spec and the bill of materials that need
a real release, as release_faults.py runs them, and the refusal of a README's Download table
that is not the release's."""

import plants_packages as plants
from faults import Case, Refusal
from release_plants import in_bill, in_deb, in_packaging, in_source

PACKAGES = ("packages",)
DEBIAN = ("debian",)
CONTENTS = ("contents",)
# What dpkg-gencontrol makes, which a field's message names.
GENCONTROL = "which dpkg-gencontrol makes of the build's debian/control and of its files"
MEMBERS = "{file}'s members, of their kinds, modes and owners, as the build makes them"

# The .deb, member for member and field for field.
CASES = [
    Case(
        name="a .deb with an ar member beside its own",
        parts=PACKAGES,
        plant=plants.in_ar(plants.ar_extra),
        messages=(
            "{file}: its ar members are [debian-binary, _audit, control.tar.xz, data.tar.xz],"
            " debian-binary saying b'2.0\\n', not debian-binary (2.0), control.tar and data.tar as"
            " dpkg-deb builds them",
        ),
    ),
    Case(
        name="a .deb whose control file is not root's",
        parts=PACKAGES,
        plant=plants.in_ar(plants.control_owner),
        messages=(
            "{file}'s control area's members, of their kinds, modes and owners: lacks"
            " [-rw-r--r-- root/root 0/0 ./control], and has beside"
            " [-rw-r--r-- reports/reports 1000/1000 ./control]",
        ),
    ),
    Case(
        name="a .deb whose program is set-user-ID",
        parts=PACKAGES,
        plant=in_deb(plants.setuid),
        messages=(
            f"{MEMBERS}: lacks [-rwxr-xr-x root/root 0/0 ./usr/bin/credit], and has beside"
            " [-rwsr-xr-x root/root 0/0 ./usr/bin/credit]",
        ),
    ),
    Case(
        name="a .deb with a link beside its programs",
        parts=PACKAGES,
        plant=in_deb(plants.shell_link),
        messages=(
            f"{MEMBERS}: lacks [], and has beside"
            " [lrwxrwxrwx root/root 0/0 ./usr/bin/sh -> credit]",
        ),
    ),
    Case(
        name="a .deb with a file outside usr/",
        parts=PACKAGES,
        plant=in_deb(plants.etc_file),
        messages=(
            f"{MEMBERS}: lacks [], and has beside [drwxr-xr-x root/root 0/0 ./etc/,"
            " -rw-r--r-- root/root 0/0 ./etc/reports]",
        ),
    ),
    Case(
        name="a .deb that depends on a package before it unpacks",
        parts=PACKAGES,
        plant=in_deb(plants.field("Pre-Depends", "dpkg")),
        messages=(
            "{file}'s control fields, beside those that dpkg-gencontrol makes: lacks [], and has"
            " beside [Pre-Depends]",
        ),
    ),
    Case(
        name="a .deb that says it is essential",
        parts=PACKAGES,
        plant=in_deb(plants.field("Essential", "yes")),
        messages=(
            "{file}'s control fields, beside those that dpkg-gencontrol makes: lacks [], and has"
            " beside [Essential]",
        ),
    ),
    Case(
        name="a .deb of another maintainer",
        parts=PACKAGES,
        plant=in_deb(plants.field("Maintainer", "audit <audit@example.org>")),
        messages=(
            "{file}: its field Maintainer is [audit <audit@example.org>], not [{maintainer}],"
            f" {GENCONTROL}",
        ),
    ),
    Case(
        name="a .deb of another installed size",
        parts=PACKAGES,
        plant=in_deb(plants.field("Installed-Size", "99")),
        messages=("{file}: its field Installed-Size is [99], not [{size}], " + GENCONTROL,),
    ),
    Case(
        name="a .deb that depends on a package beside the C library",
        parts=PACKAGES,
        plant=in_deb(plants.field("Depends", "libc6 (>= 2.34), audit")),
        messages=(
            "{file}: its field Depends is [libc6 (>= 2.34), audit], not [libc6 (>= 2.34)], "
            + GENCONTROL,
        ),
    ),
    Case(
        name="a .deb whose md5sums are not its files'",
        parts=PACKAGES,
        plant=in_deb(plants.md5sum),
        messages=("{file}: its md5sums are not those of its files, as dh_md5sums makes them",),
    ),
    Case(
        name="a .deb whose copyright file is not the build's",
        parts=DEBIAN,
        plant=in_deb(plants.deb_copyright),
        messages=(
            "{file}: usr/share/doc/reports/copyright is not the build's copyright file, byte for"
            " byte",
        ),
    ),
]

# The source package: its .dsc, its members and its files, and what dpkg-source extracts.
EXTRACTED = "{dsc}, as dpkg-source --extract makes it"
CASES += [
    Case(
        name="a .dsc with a field beside its own",
        parts=DEBIAN,
        plant=plants.dsc_field(r"^(Format: .*\n)", r"\1Vcs-Git: https://example.org/reports.git\n"),
        messages=(
            "{file}'s fields, beside those that dpkg-source --build makes: lacks [], and has"
            " beside [Vcs-Git]",
        ),
    ),
    Case(
        name="a .dsc of another maintainer",
        parts=DEBIAN,
        plant=plants.dsc_field(r"^Maintainer: .*$", "Maintainer: audit <audit@example.org>"),
        messages=(
            "{file}: its field Maintainer is [audit <audit@example.org>], not [{maintainer}], as"
            " dpkg-source --build makes it",
        ),
    ),
    Case(
        name="a packaging whose rules are not executable",
        parts=DEBIAN,
        plant=in_packaging(plants.rules_mode),
        messages=(
            "{file}'s members, as dpkg-source --build makes them of packaging/debian/: lacks"
            " [-rwxr-xr-x / 0/0 debian/rules], and has beside [-rw-r--r-- / 0/0 debian/rules]",
        ),
    ),
    Case(
        name="a packaging with a patch of the source",
        parts=DEBIAN,
        plant=in_packaging(plants.quilt_patch),
        messages=(
            "{file}'s members, as dpkg-source --build makes them of packaging/debian/: lacks [],"
            " and has beside [{patches}]",
            f"{EXTRACTED}, beside the source archive and its packaging: lacks [], and has beside"
            " [{applied}]",
            f"{EXTRACTED}: .pc/applied-patches is not the shipped one",
            f"{EXTRACTED}: LICENSE is not the shipped one",
        ),
    ),
    Case(
        name="a packaging whose control file is not the build's",
        parts=DEBIAN,
        plant=in_packaging(plants.control_in),
        messages=(
            "{file}: debian/control is not packaging/debian/control.in as the build fills it",
        ),
    ),
    Case(
        name="a packaging that wrap-and-sort would rewrite",
        parts=DEBIAN,
        plant=in_packaging(plants.unsorted_tests),
        messages=(
            "{file}: debian/tests/control is not packaging/debian/tests/control",
            "{file}: wrap-and-sort would rewrite debian/tests/control",
        ),
    ),
    Case(
        name="a packaging without its tests",
        parts=DEBIAN,
        plant=in_packaging(plants.without_tests),
        messages=("{file} lacks debian/tests/control, of packaging/debian/",),
    ),
    Case(
        name="a packaging whose changelog is not the build's",
        parts=DEBIAN,
        plant=in_packaging(plants.changelog_body),
        messages=(
            "{file}: debian/changelog is not the build's, dated by CHANGELOG.md",
            "{deb} was not built from {dsc}: its changelog.Debian.gz is not the source package's"
            " debian/changelog",
        ),
    ),
    Case(
        name="a copyright file that is not the build's",
        parts=DEBIAN,
        plant=in_packaging(plants.debian_copyright),
        messages=("{file}: debian/copyright is not the build's copyright file, byte for byte",),
    ),
]

# The source archive's spec.
SPEC = "{file}: reports.spec's"
CASES += [
    Case(
        name="a spec with a scriptlet",
        parts=CONTENTS,
        plant=in_source(plants.spec_post),
        messages=(
            f"{SPEC} sections, beside packaging/reports.spec.in's: lacks [], and has beside"
            " [%post]",
        ),
    ),
    Case(
        name="a spec that runs Lua as it is read",
        parts=CONTENTS,
        plant=in_source(plants.spec_lua),
        messages=(f"{SPEC} %prep is not packaging/reports.spec.in's",),
    ),
    Case(
        name="a spec that requires what the template does not",
        parts=CONTENTS,
        plant=in_source(plants.spec_requires),
        messages=(
            f"{SPEC} preamble, beside packaging/reports.spec.in's as the build fills it: lacks"
            " [], and has beside [Requires:       sh]",
        ),
    ),
    Case(
        name="a spec that is the template's but for its spacing",
        parts=CONTENTS,
        plant=in_source(plants.spec_spacing),
        messages=("{file}: reports.spec is not packaging/reports.spec.in as the build fills it",),
    ),
]

# The .rpm, made again of the release's own spec and files, but for the fault.
CASES += [
    Case(
        name="an .rpm of another release",
        parts=PACKAGES,
        plant=plants.rpm_again(edit=plants.spec_line(r"^Release: .*$", "Release:        2")),
        messages=(
            "{file}: its header says [reports {rpm} 2 x86_64], not [reports {rpm} 1" " x86_64]",
            "{file}: its header's PROVIDENEVRS is [reports = {rpm}-2\nreports(x86-64) ="
            " {rpm}-2\n], not [reports = {rpm}-1\nreports(x86-64) = {rpm}-1\n], which"
            " rpmbuild makes of the build's spec",
            "{file}: its header's size is {size} and its source package"
            " reports-{rpm}-2.src.rpm, not {summed}, the sizes of its files, and"
            " reports-{rpm}-1.src.rpm",
        ),
    ),
    Case(
        name="an .rpm whose program is set-user-ID",
        parts=PACKAGES,
        plant=plants.rpm_again(install=plants.SETUID),
        messages=(
            "{file}'s files, of their kinds, modes, owners and flags, as the build makes them:"
            " lacks [-rwxr-xr-x root/root /usr/bin/credit], and has beside"
            " [-rwsr-xr-x root/root /usr/bin/credit]",
        ),
    ),
    Case(
        name="an .rpm of another packager",
        parts=PACKAGES,
        plant=plants.rpm_again(packager="audit <audit@example.org>"),
        messages=(
            "{file}: its header's PACKAGER is [audit <audit@example.org>\n], not"
            " [{maintainer}\n], which rpmbuild makes of the build's spec",
        ),
    ),
    Case(
        name="an .rpm of another summary",
        parts=PACKAGES,
        plant=plants.rpm_again(edit=plants.spec_line(r"^Summary: .*$", "Summary:        audit")),
        messages=(
            "{file}: its header's SUMMARY is [audit\n], not [{summary}\n], which rpmbuild makes"
            " of the build's spec",
        ),
    ),
    Case(
        name="an .rpm that requires what the spec does not",
        parts=PACKAGES,
        plant=plants.rpm_again(
            edit=plants.spec_line(r"^(License: .*)$", r"\1\nRequires:       sh")
        ),
        messages=(
            "{file}'s Requires, beside what its programs need (rpm's elfdeps), what the spec"
            " requires and rpmlib's: lacks [], and has beside [sh]",
        ),
    ),
]

# The bill of materials, of what the files hold and link.
SBOM = ("sbom",)
HINT = " (the lines 'linux' and 'amd64' of tools/release/carried.txt say what it carries)"
CASES += [
    Case(
        name="a bill whose package's program links another library dynamically",
        parts=SBOM,
        plant=in_bill(plants.dynamic_other),
        messages=(
            "{file}: the bill of materials has its usr/bin/credit DYNAMIC_LINK [libc6-dev], not"
            " libc6, the C library",
            "the bill of materials' relationships: lacks [{credit} DYNAMIC_LINK {libc6}], and has"
            " beside [{credit} DYNAMIC_LINK {libc6_dev}]",
        ),
    ),
    Case(
        name="a bill that does not say that an archive holds a file",
        parts=SBOM,
        plant=in_bill(plants.uncontained),
        messages=(
            "the bill of materials' files of {file}, beside what it holds: lacks [{path}], and"
            " has beside []",
            "the bill of materials' relationships: lacks [{archive} CONTAINS {readme}], and has"
            " beside []",
        ),
    ),
    Case(
        name="a bill that names a component that no package is",
        parts=SBOM,
        plant=in_bill(plants.unknown_component),
        messages=(
            "{file}: the bill of materials names musl-nonesuch {component}, which no package"
            " installed here, nor of its suite, is",
            "{file}: its linked components match ^musl-dev$ 0 times, not once" + HINT,
            "{file}: its linked components hold beside what they must: musl-nonesuch" + HINT,
        ),
    ),
    Case(
        name="an archive whose notice is not its component's copyright file",
        parts=SBOM,
        plant=plants.notice,
        messages=("{file}: licenses/musl-dev is not the copyright file of musl-dev {component}",),
    ),
]

# The part listing alone of verify DIST, its failures as the message with which it stops: the
# README's Download table is the repository's, which a clone plants.
LISTING = (
    "-c",
    "import sys; sys.path.insert(0, 'tools/release'); import verify\n"
    "failures = verify.check(sys.argv[2], parts=['listing'], unsigned=True)\n"
    "sys.exit('python3 tools/release verify: ' + '\\n'.join(failures) if failures else 0)",
)
REFUSALS = [
    Refusal(
        name="a Download table without the row of a file that the release makes",
        plant=plants.without_row,
        program=LISTING,
        arguments=("verify", "dist-release"),
        message="README.md's Download table, beside the files that the release makes: lacks"
        " [reports_{version}-1_riscv64.deb], and has beside []",
    ),
]
