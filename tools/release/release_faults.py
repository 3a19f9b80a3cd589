# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults that need a real release, each planted in a copy of its dist/ and named:

  python3 tools/release/release_faults.py DIST [--case NAME]... [--part NAME]...

DIST is a finished release of this commit (dist/). Each case copies it, through hard links,
plants its fault (release_plants.py), rewrites the sums and signs them with a throw-away key,
as an attacker would, and runs only the verifier's parts that it needs; the cases run at once,
a process each. It prints each case's time, and fails naming each case whose messages were
not due.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

sys.dont_write_bytecode = True  # nothing in the source tree but the source

import cases_packages  # noqa: E402
import cases_previous  # noqa: E402
import cases_record  # noqa: E402
import cases_repository  # noqa: E402
import cases_signed  # noqa: E402
import cases_runs  # noqa: E402
import release_plants as plants  # noqa: E402
from common import ROOT, epoch, version  # noqa: E402
from faults import (  # noqa: E402
    VETTED_BOOT,
    Case,
    Key,
    Planted,
    Refusal,
    link_copy,
    run_case,
    run_refusal,
)


CASES = [
    Case(
        name="a member outside the top folder",
        parts=("archives",),
        plant=plants.in_linux(plants.outside),
        messages=("{file}: audit is not in the top folder {top}/",),
    ),
    Case(
        name="a member that is a link",
        parts=("archives",),
        plant=plants.in_linux(plants.symlink),
        messages=("{file}: an entry that is not a plain file or folder: {top}/bin/sh",),
    ),
    Case(
        name="a member of another mode",
        parts=("archives",),
        plant=plants.in_linux(plants.mode),
        messages=(
            "{file}: {top}/README.md: mode 666, owner 0/0, time {seconds}, not 644 0/0 {seconds}",
        ),
    ),
    Case(
        name="a file beside what an archive holds",
        parts=("archives",),
        plant=plants.in_linux(plants.extra),
        messages=("{file}, beside what it must hold: lacks [], and has beside [bin/audit]",),
    ),
    Case(
        name="an archive beyond its weight",
        parts=("archives",),
        plant=plants.in_linux(plants.heavy),
        messages=(
            "{file} weighs {size} bytes, more than 3 programs of 16 KiB (cmake/machines.txt)"
            " and {kib} KiB for the rest",
        ),
    ),
    Case(
        name="a program of another machine",
        parts=("linux",),
        plant=plants.in_linux(plants.foreign_program),
        messages=(
            "{top}: bin/credit is a program of [Class: ELF32 Data: 2's complement, little endian"
            " Machine: Intel 80386], not of x86_64's [Class: ELF64 Data: 2's complement, little"
            " endian Machine: Advanced Micro Devices X86-64]",
        ),
    ),
    Case(
        name="a program linked dynamically",
        parts=("linux",),
        plant=plants.in_linux(plants.dynamic_program),
        messages=("{top}: bin/credit is not static: it needs a loader or a library",),
    ),
    Case(
        name="a program beyond its weight",
        parts=("linux",),
        plant=plants.in_linux(plants.padded_program),
        messages=(
            "{top}: bin/credit weighs {size} bytes compressed, more than its 16 KiB"
            " (cmake/machines.txt)",
        ),
    ),
    Case(
        name="a README that is not the commit's",
        parts=("contents",),
        plant=plants.in_linux(plants.readme("# reports\n")),
        messages=("{file}: README.md is not as the commit makes it",),
    ),
    Case(
        name="a README that links to what the archive does not ship",
        parts=("contents",),
        plant=plants.in_linux(plants.readme("# reports\n\nSee [the docs](docs/release.md).\n")),
        messages=(
            "{file}: README.md is not as the commit makes it",
            "{file}: its README links to what it does not ship: ](docs/release.md)",
        ),
    ),
    Case(
        name="a man page that is not the commit's",
        parts=("contents",),
        plant=plants.man_page,
        messages=("{file}: share/man/man1/credit.1 is not as the commit makes it",),
    ),
]


CASES += [
    Case(
        name="a source archive of another version",
        parts=("listing",),
        plant=plants.in_source(plants.release_version),
        messages=("{file} carries in .release-version [9.9.9], not {version}",),
    ),
    Case(
        name="a source archive of a maintainer without an address",
        parts=("listing",),
        plant=plants.in_source(plants.release_maintainer),
        messages=(
            "{file} carries in .release-maintainer [nobody], not a maintainer: Name <address>",
        ),
    ),
    Case(
        name="a zip with a file beside its own",
        parts=("archives",),
        plant=plants.zip_extra,
        messages=("{file}, beside what it must hold: lacks [], and has beside [audit.exe]",),
    ),
    Case(
        name="a .deb with a file beside its own",
        parts=("packages",),
        plant=plants.in_deb(plants.deb_extra),
        messages=(
            "{file}, beside what it must hold: lacks [], and has beside"
            " [share/doc/reports/audit]",
        ),
    ),
    Case(
        name="a .deb with a maintainer script",
        parts=("packages",),
        plant=plants.in_deb(plants.deb_script),
        messages=(
            "{file}: its control area holds the maintainer scripts [postinst], which the"
            " project's packages never have: nothing of it is installed",
            "{file}'s control area, beside what it must hold: lacks [], and has beside"
            " [postinst]",
        ),
    ),
    Case(
        name="a .deb of another architecture",
        parts=("packages",),
        plant=plants.in_deb(plants.control("Architecture: amd64", "Architecture: i386")),
        messages=("{file}: its field Architecture is [i386], not as ^amd64$ says",),
    ),
    Case(
        name="a .deb that depends on any C library",
        parts=("packages",),
        plant=plants.in_deb(plants.control("Depends: libc6 (>= ", "Depends: libc6, old (>= ")),
        messages=(
            "{file} depends on [libc6, old (>= {least})], but its programs need glibc {needed}"
            " (readelf --version-info)",
        ),
    ),
    Case(
        name="a .dsc of another version",
        parts=("debian",),
        plant=plants.dsc_version,
        messages=(
            "{file}: its version is [0.9-1] and format [3.0 (quilt)], not {version}-1 and 3.0"
            " (quilt)",
            # dpkg-source finds no upstream tarball of 0.9 beside it.
            "{file}: dpkg-source --extract fails, as it would for its users:\n"
            "dpkg-source: error: unrecognized file for a v2.0 source package: {orig}\n{info}\n",
        ),
    ),
    Case(
        name="a .dsc with a wrong sum",
        parts=("debian",),
        plant=plants.dsc_sum,
        messages=(
            "{file}'s Checksums-Sha256: lacks [ {old} {size} {orig}], and has beside"
            " [ {new} {size} {orig}]",
        ),
    ),
    Case(
        name="an upstream tarball that is not the source archive",
        parts=("debian",),
        plant=plants.orig_repacked,
        messages=("{orig} is not the source archive, {source}, byte for byte",),
    ),
    Case(
        name="a source archive with a file beside the commit's",
        parts=("contents",),
        plant=plants.in_source(plants.source_extra),
        messages=(
            "reports-{version}.tar.gz, beside the commit's files: lacks [], and has beside"
            " [audit]",
        ),
    ),
    Case(
        name="a spec of another version",
        parts=("contents",),
        plant=plants.in_source(plants.spec_version),
        messages=("{file}: reports.spec's Version is not {rpm}",),
    ),
    Case(
        name="a bill of materials that is not JSON",
        parts=("sbom",),
        plant=plants.bill_text("{"),
        messages=("{path} is not JSON: {error}",),
    ),
    Case(
        name="a bill of materials of another SPDX",
        parts=("sbom",),
        plant=plants.bill_text('{"spdxVersion": "SPDX-2.2"}\n'),
        messages=("{path} is not an SPDX 2.3 document",),
    ),
]


CASES += [
    Case(
        name="an .rpm of its own spec",
        parts=("packages",),
        plant=plants.rpm_of_its_own,
        messages=(
            "{file}, beside what it must hold: lacks [{lacking}], and has beside []",
            "{file} holds scriptlets (rpm --scripts), which the project's packages never have:"
            " nothing of it is installed:\npostinstall scriptlet (using /bin/sh):\ntrue",
            "{file}: its header says [reports {rpm} 2 x86_64], not [{wanted}]",
            "{file} requires no C library with GLIBC_{needed}, which its programs need"
            " (readelf --version-info): {requires}",
            "{file}'s files, of their kinds, modes, owners and flags, as the build makes them:"
            " lacks [drwxr-xr-x root/root /usr/share/doc/reports, drwxr-xr-x root/root"
            " /usr/share/licenses/reports], and has beside [{build_ids}]",
            "{file}: its header's SUMMARY is [the programs alone\n], not [{summary}], which"
            " rpmbuild makes of the build's spec",
            "{file}: its header's DESCRIPTION is [The programs alone, and no C library"
            " required.\n], not [{description}], which rpmbuild makes of the build's spec",
            "{file}: its header's PACKAGER is [], not [{packager}], which rpmbuild makes of the"
            " build's spec",
            "{file}: its header's PROVIDENEVRS is [reports = {rpm}-2\nreports(x86-64) ="
            " {rpm}-2\n], not [reports = {rpm}-1\nreports(x86-64) = {rpm}-1\n], which"
            " rpmbuild makes of the build's spec",
            "{file}: its header's CHANGELOGTIME is [], not [{times}], which rpmbuild makes of the"
            " build's spec",
            "{file}: its header's CHANGELOGNAME is [], not [{names}], which rpmbuild makes of the"
            " build's spec",
            "{file}: its header's CHANGELOGTEXT is [], not [{texts}], which rpmbuild makes of the"
            " build's spec",
            "{file}: its header's BUILDHOST is [{host}], not [reproducible], which rpmbuild makes"
            " of the build's spec",
            "{file}: its header's size is {size} and its source package"
            " reports-{rpm}-2.src.rpm, not {summed}, the sizes of its files, and"
            " reports-{rpm}-1.src.rpm",
            "{file}'s Requires, beside what its programs need (rpm's elfdeps), what the spec"
            " requires and rpmlib's: lacks [{needs}], and has beside [/bin/sh]",
            "{file} has no usr/share/doc/reports/, which the part packages reads",
        ),
    ),
    Case(
        name="a packaging whose rules are not the commit's",
        parts=("debian",),
        plant=plants.in_packaging(plants.rules),
        messages=("{file}: debian/rules is not packaging/debian/rules",),
    ),
    Case(
        name="a packaging of another version's changelog",
        parts=("debian",),
        plant=plants.in_packaging(plants.changelog),
        messages=(
            "{file}: debian/changelog begins [reports (0.9-1) unstable; urgency=medium], not"
            " with {version}-1",
            "{deb} was not built from {dsc}: its changelog.Debian.gz is not the source"
            " package's debian/changelog",
        ),
    ),
    Case(
        name="a packaging without its copyright file",
        parts=("debian",),
        plant=plants.in_packaging(plants.without_copyright),
        messages=("{file} has no debian/copyright",),
    ),
    Case(
        name="a copyright file without the holders",
        parts=("debian",),
        plant=plants.in_packaging(plants.copyright_holders),
        messages=(
            "{file}: debian/copyright does not name the holder The reports authors",
            "{file}: debian/copyright is not the build's copyright file, byte for byte",
        ),
    ),
    Case(
        name="a copyright file without a licence",
        parts=("debian",),
        plant=plants.in_packaging(plants.copyright_licences),
        messages=(
            "{file}: debian/copyright does not name the licence MIT",
            "{file}: debian/copyright is not the build's copyright file, byte for byte",
        ),
    ),
]


CASES += [
    Case(
        name="a program of a type other than DYN",
        parts=("linux",),
        plant=plants.in_linux(plants.executable),
        messages=("{top}: bin/credit lacks the mark Type: +DYN",),
    ),
    Case(
        name="a Linux archive without its programs",
        parts=("linux",),
        plant=plants.in_linux(plants.without_programs),
        messages=("{file} has no {inside}/, which the part linux reads",),
    ),
    Case(
        name="a program aligned to smaller pages than its kernels'",
        parts=("linux",),
        plant=plants.in_aarch64,
        messages=(
            "{top}: bin/credit is a program of [Class: ELF64 Data: 2's complement, little endian"
            " Machine: Advanced Micro Devices X86-64], not of aarch64's [Class: ELF64 Data: 2's"
            " complement, little endian Machine: AArch64]",
            "{top}: bin/credit's segments are not aligned to its kernels' pages: {pages}",
        ),
    ),
    Case(
        name="an archive without its LICENSE",
        parts=("contents",),
        plant=plants.in_linux(plants.without_licence),
        messages=("{file}: LICENSE is not there",),
    ),
    Case(
        name="a source archive's file that is not the commit's",
        parts=("contents",),
        plant=plants.in_source(plants.source_file),
        messages=("{file}: LICENSE is not as the commit makes it",),
    ),
    Case(
        name="a spec whose build is not the template's",
        parts=("contents",),
        plant=plants.in_source(plants.spec_build),
        messages=("{file}: reports.spec's %build is not packaging/reports.spec.in's",),
    ),
]


SBOM = ("sbom",)
CASES += [
    Case(
        name="a bill without a licence's text",
        parts=SBOM,
        plant=plants.in_bill(plants.no_text),
        messages=(
            "the bill of materials has no text of {id}",
            "the bill of materials' text of {id} is not the one of its copyright file",
        ),
    ),
    Case(
        name="a bill with an element twice",
        parts=SBOM,
        plant=plants.in_bill(plants.twice),
        messages=("the bill of materials has two elements {id}",),
    ),
    Case(
        name="a bill with a package of no purpose",
        parts=SBOM,
        plant=plants.in_bill(plants.no_purpose),
        messages=(
            "the bill of materials' element {id} has primaryPackagePurpose none, not" ' "SOURCE"',
        ),
    ),
    Case(
        name="a bill that describes what it lacks",
        parts=SBOM,
        plant=plants.in_bill(plants.dangling),
        messages=(
            "the bill of materials relates SPDXRef-DOCUMENT DESCRIBES SPDXRef-Nothing, but has"
            " no SPDXRef-Nothing",
            "the bill of materials describes 2 primary elements, not one:"
            " SPDXRef-Package-reports, SPDXRef-Nothing",
            "the bill of materials' relationships: lacks [], and has beside"
            " [SPDXRef-DOCUMENT DESCRIBES SPDXRef-Nothing]",
        ),
    ),
    Case(
        name="a bill whose package of no files says it has",
        parts=SBOM,
        plant=plants.in_bill(plants.files_analyzed),
        messages=(
            "the bill of materials' element SPDXRef-Package-reports has filesAnalyzed true,"
            " not false",
        ),
    ),
    Case(
        name="a bill without a file's sum",
        parts=SBOM,
        plant=plants.in_bill(plants.source_sum, resummed=False),
        messages=("the bill of materials' element {id} has checksums {found}, not {wanted}",),
    ),
    Case(
        name="a bill with a deprecated licence",
        parts=SBOM,
        plant=plants.in_bill(plants.licence("GPL-2.0+")),
        messages=(
            "{id}'s licenseConcluded: [GPL-2.0+] names GPL-2.0+, which the SPDX list deprecates",
            'the bill of materials\' element {id} has licenseConcluded "GPL-2.0+", not "MIT"',
        ),
    ),
    Case(
        name="a bill with a licence of no list",
        parts=SBOM,
        plant=plants.in_bill(plants.licence("MIT OR Nonesuch")),
        messages=(
            "{id}'s licenseConcluded: [MIT OR Nonesuch] is not an SPDX licence expression of"
            " the list {list}, at 'Nonesuch'",
            'the bill of materials\' element {id} has licenseConcluded "MIT OR Nonesuch", not'
            ' "MIT"',
        ),
    ),
    Case(
        name="a bill with half a licence expression",
        parts=SBOM,
        plant=plants.in_bill(plants.licence("MIT AND")),
        messages=(
            "{id}'s licenseConcluded: [MIT AND] is not a whole SPDX licence expression",
            'the bill of materials\' element {id} has licenseConcluded "MIT AND", not "MIT"',
        ),
    ),
    Case(
        name="a bill with a wrong sum of a file inside",
        parts=SBOM,
        plant=plants.in_bill(plants.inner_sum),
        messages=("the bill of materials' element {id} has checksums {found}, not {wanted}",),
    ),
    Case(
        name="a bill that declares another licence of the .rpm",
        parts=SBOM,
        plant=plants.in_bill(plants.rpm_licence),
        messages=(
            "{file}: its License tag [MIT] is not what the bill declares, [Apache-2.0]",
            'the bill of materials\' element {id} has licenseDeclared "Apache-2.0", not "MIT"',
        ),
    ),
    Case(
        name="a bill that names another version of a component",
        parts=SBOM,
        plant=plants.in_bill(plants.component_version),
        messages=('the bill of materials\' element {id} has versionInfo "0.9-1", not "{found}"',),
    ),
]


CASES += [
    Case(
        name="a zip's program that is no PE program",
        parts=("archives",),
        plant=plants.in_zip(plants.not_pe),
        messages=("{top}.zip: credit.exe is not a PE program (no MZ and PE headers)",),
    ),
    Case(
        name="a zip's program of another machine",
        parts=("archives",),
        plant=plants.in_zip(plants.foreign_exe),
        messages=(
            "{top}.zip: credit.exe is a program of the PE machine 0x014c, not of x86_64's"
            " 0x8664, what its cross compiler makes",
        ),
    ),
    Case(
        name="a package's program of another machine",
        parts=("linux",),
        plant=plants.foreign_package_program,
        messages=(
            "{file}: usr/bin/credit is a program of [Class: ELF64 Data: 2's complement, little"
            " endian Machine: AArch64], not of x86_64's [Class: ELF64 Data: 2's complement,"
            " little endian Machine: Advanced Micro Devices X86-64]",
        ),
    ),
]

# The bill's elements and relationships, each derived again and compared with the bill's.
CASES += [
    Case(
        name="a bill whose archive is made from what is not the source archive",
        parts=SBOM,
        plant=plants.in_bill(plants.generated_elsewhere),
        messages=(
            "the bill of materials' relationships: lacks [{id} GENERATED_FROM {source}], and"
            " has beside [{id} GENERATED_FROM {dsc}]",
        ),
    ),
    Case(
        name="a bill of another version of the project",
        parts=SBOM,
        plant=plants.in_bill(plants.primary_version),
        messages=(
            'the bill of materials\' element SPDXRef-Package-reports has versionInfo "9.9.9",'
            ' not "{version}"',
            "the bill of materials' element SPDXRef-Package-reports has externalRefs"
            ' [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",'
            ' "referenceLocator": "pkg:generic/reports@9.9.9"}], not {wanted}',
        ),
    ),
    Case(
        name="a bill with an element beside those derived",
        parts=SBOM,
        plant=plants.in_bill(plants.extra_element),
        messages=(
            "the bill of materials' elements: lacks [], and has beside [SPDXRef-Package-audit]",
        ),
    ),
    Case(
        name="a bill with the text of a licence that nothing names",
        parts=SBOM,
        plant=plants.in_bill(plants.extra_text),
        messages=(
            "the bill of materials' texts of licences: lacks [], and has beside"
            " [LicenseRef-audit]",
            "the bill of materials' text of LicenseRef-audit is not the one of its copyright file",
        ),
    ),
]


BOOT = ("boot", "dist-x86_64")
REFUSALS = [
    Refusal(
        name="no kernel of a machine whose programs dist/ holds",
        plant=plants.kernels(plants.KERNEL.replace("x86_64 amd64", "i686 i386", 1) + "\n"),
        program=VETTED_BOOT,
        arguments=BOOT,
        message="cmake/kernels.txt names no kernel of x86_64, whose programs dist/ holds",
    ),
    Refusal(
        name="a kernel whose qemu is missing",
        plant=plants.kernels(
            plants.KERNEL.replace(" x86_64 qemu-system-x86 ", " absent qemu-system-absent ") + "\n"
        ),
        program=VETTED_BOOT,
        arguments=BOOT,
        message="the boots need qemu-system-absent: install qemu-system-absent, of the"
        " README's release line",
    ),
    Refusal(
        name="a kernel neither required nor optional",
        plant=plants.kernels(plants.KERNEL.replace(" required ", " wanted ") + "\n"),
        program=VETTED_BOOT,
        arguments=BOOT,
        message="{table}: the line of linux-image-amd64 is neither required nor optional",
    ),
    Refusal(
        name="a kernel of pages larger than its machine's programs are aligned to",
        plant=plants.kernels(plants.KERNEL.replace(" 6.1 4 ", " 6.1 16 ") + "\n"),
        program=VETTED_BOOT,
        arguments=BOOT,
        message="{table}: bookworm's linux-image-amd64:amd64 has 16 KiB pages, more than the 4"
        " KiB that the page column of x86_64 in cmake/machines.txt aligns its programs to",
    ),
    Refusal(
        name="a required kernel that cannot be fetched",
        plant=plants.kernels(
            plants.KERNEL.replace("linux-image-amd64", "linux-image-reports-absent") + "\n"
        ),
        program=VETTED_BOOT,
        arguments=BOOT,
        message="the programs failed on 1 kernels:\n  x86_64 on"
        " bookworm/linux-image-reports-absent:amd64: could not fetch"
        " linux-image-reports-absent:amd64 from Debian bookworm with mmdebstrap (Debian package"
        " mmdebstrap): {status} {reasons}",
    ),
]


CASES += [
    Case(
        name="a .deb with a file beside its programs",
        parts=("packages",),
        plant=plants.in_deb(plants.deb_extra_program),
        messages=("{file}, beside what it must hold: lacks [], and has beside [bin/audit]",),
    ),
]

# Faults that the verifier does not name yet, each kept here until it does; the runner fails
# where one gives its messages, so that it moves to CASES.
MISSED = []


def every():
    """Every case and refusal, in one list, which a process finds its own by its index."""
    return [*CASES, *MISSED, *REFUSALS]


# The tables of the packages' and of the parts that run what dist/ carries, in modules of their
# own.
CASES += cases_packages.CASES + cases_runs.CASES + cases_record.CASES + cases_signed.CASES
CASES += cases_previous.CASES + cases_repository.CASES
REFUSALS += cases_packages.REFUSALS + cases_runs.REFUSALS


def run_one(index, dist, scratch, name, seconds, key):
    """The case every()[<index>], in a process of its own: its time and what is wrong."""
    case = every()[index]
    start = time.monotonic()
    try:
        if isinstance(case, Refusal):
            problems = run_refusal(case, scratch, gnupg=key.home, release=dist)
        else:
            problems = run_case(case, dist, scratch, version=name, seconds=seconds, key=key)
    except Exception as error:  # a plant that no longer fits, or the tooling broken
        problems = [f"the case did not run to its end: {error!r}"]
    if case in MISSED:
        problems = [] if problems else ["it is named now: move it to CASES"]
    return time.monotonic() - start, problems


def signed_by(key, dist, folder, name, seconds):
    """A copy of the release <dist> in <folder>, every signature of it made again by <key>, the
    cases' own, and every sum that sums a signed file: the dist/ that the cases plant in."""
    planted = Planted(
        link_copy(dist, folder / "dist"), folder, version=name, seconds=seconds, key=key
    )
    planted.repository()
    planted.seal()
    return planted.dist


def main():
    parser = argparse.ArgumentParser(
        prog="python3 tools/release/release_faults.py",
        description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    parser.add_argument("dist", type=Path, help="a finished release of this commit (dist/)")
    parser.add_argument("--case", action="append", default=[], help="only this case (repeats)")
    parser.add_argument(
        "--part", action="append", default=[], help="only the cases of this part (repeats)"
    )
    arguments = parser.parse_args()
    chosen = [
        n
        for n, case in enumerate(every())
        if (case.name in arguments.case or not arguments.case)
        and (set(getattr(case, "parts", ())) & set(arguments.part) or not arguments.part)
    ]
    seconds = epoch(ROOT)
    name, _ = version(ROOT, seconds)
    scratch = Path(tempfile.mkdtemp(prefix="reports-release-faults-"))
    key = Key(scratch / "key")
    start, failed = time.monotonic(), []
    try:
        dist = signed_by(key, arguments.dist.resolve(), scratch / "base", name, seconds)
        with ProcessPoolExecutor(len(os.sched_getaffinity(0))) as pool:
            runs = [
                pool.submit(run_one, n, dist, scratch / str(n), name, seconds, key) for n in chosen
            ]
            for n, future in zip(chosen, runs):
                took, problems = future.result()
                print(f"-- {'FAILED' if problems else 'passed'}: {every()[n].name} ({took:.1f} s)")
                for problem in problems:
                    print(f"     {problem}")
                if problems:
                    failed.append(every()[n].name)
    finally:
        key.close()
        shutil.rmtree(scratch, ignore_errors=True)
    took = time.monotonic() - start
    print(f"-- {len(chosen) - len(failed)} of {len(chosen)} cases passed in {took:.0f} s")
    if failed:
        sys.exit(f"release faults: these cases did not give their messages: {', '.join(failed)}")


if __name__ == "__main__":
    main()
