# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The release's package repositories, from which apt and dnf install the packages and upgrade
them, each checking the repository's signature itself: reports-V-repository.tar.gz, which
unpacks to reports-V-repository/ with

  apt/    an apt repository of every machine's .deb, made by apt-ftparchive: the packages in
          pool/main/r/reports/, and a suite of dists/ for each Debian release that the machine
          table builds for (bookworm and trixie), in one component, main, its Release
          clear-signed as InRelease and signed beside it as Release.gpg
  rpm/    an rpm-md repository of every machine's RPM, made by createrepo_c, its
          repodata/repomd.xml signed as repomd.xml.asc

both signed by the release's key, as the RPMs in it are. A suite lists every package built for
it or for an earlier release, whose C library a later one keeps: bookworm the packages of its
six machines, trixie those and riscv64's, which Debian 12 lacks. The two share one pool, so
that a system's package is the same file whichever suite it names, and a system upgraded to
trixie keeps its package. No Release carries a Valid-Until: a file, once unpacked or served,
is signed once, by a release, and no one signs it again in time, so a date would stop apt from
using a release's repository at that date, where nothing newer exists.

Every file is the same from the same commit: its time SOURCE_DATE_EPOCH, the Release dated so
and the repomd.xml's revision and times that too, the indexes compressed without names or
times, and the signatures dated as the release's are.
"""

import shutil
from dataclasses import dataclass
from pathlib import Path

import debian
import signature
from common import machines, packages, repository_top, run, say

COMPONENT = "main"
POOL = f"pool/{COMPONENT}/r/reports"
ORIGIN = "reports"


@dataclass(frozen=True)
class Suite:
    """A suite of the apt repository: its codename, Debian's release number of it, and the
    architectures of the packages that it lists, in the machine table's order."""

    codename: str
    number: int
    architectures: list

    @property
    def folder(self):
        return f"dists/{self.codename}"


def suites():
    """The apt repository's suites, oldest first: one for each Debian release of the machine
    table, each listing the packages of its machines and of every earlier release's."""
    built = {}  # Debian's release number: (its codename, its machines' architectures)
    for row in machines().values():
        codename = debian.codename() if row["suite"] == "installed" else row["suite"]
        number = int(debian.distro(row["suite"]).removeprefix("debian-"))
        built.setdefault(number, (codename, []))[1].append(row["arch"])
    listed, found = [], []
    for number in sorted(built):
        codename, architectures = built[number]
        listed += architectures
        found.append(Suite(codename, number, list(listed)))
    return found


def description(version, suite):
    return f"reports {version} for Debian {suite.number} ({suite.codename})"


def make(stage, dist, version, seconds, sign):
    """Makes the repositories of dist/'s packages of the release <version> in
    <stage>/<repository_top(version)>/, every time <seconds>, each signed by <sign>(data,
    signature, how), how being "clear" or "detached", or by none where <sign> is None."""
    top = stage / repository_top(version)
    sign = sign or (lambda data, signed, how: None)
    apt(top / "apt", dist, version, seconds, sign)
    rpm_md(top / "rpm", dist, version, seconds, sign)
    return top


def apt(folder, dist, version, seconds, sign):
    """The apt repository in <folder>: the pool, each suite's indexes and its signed
    Release."""
    pool = folder / POOL
    pool.mkdir(parents=True)
    for deb, _ in packages(version).values():
        shutil.copyfile(dist / deb, pool / deb)
    settings = [
        # SHA-256 alone, which apt checks; MD5 and SHA-1 it no longer trusts.
        *(f"-o=APT::FTPArchive::{sum_name}=false" for sum_name in ("MD5", "SHA1", "SHA512")),
    ]
    for suite in suites():
        for arch in suite.architectures:
            binaries = folder / suite.folder / COMPONENT / f"binary-{arch}"
            binaries.mkdir(parents=True)
            index = run(
                "apt-ftparchive",
                *settings,
                f"--arch={arch}",
                "packages",
                POOL,
                cwd=folder,
                output=True,
            )
            (binaries / "Packages").write_text(index, encoding="utf-8")
            compressed(binaries / "Packages")
        release = run(
            "apt-ftparchive",
            *settings,
            *(
                f"-o=APT::FTPArchive::Release::{field}={value}"
                for field, value in release_fields(version, suite, seconds).items()
            ),
            "release",
            ".",
            cwd=folder / suite.folder,
            output=True,
        )
        (folder / suite.folder / "Release").write_text(release, encoding="utf-8")
        sign(folder / suite.folder / "Release", folder / suite.folder / "InRelease", "clear")
        sign(folder / suite.folder / "Release", folder / suite.folder / "Release.gpg", "detached")
    say(f"made the apt repository of every .deb, suites {', '.join(s.codename for s in suites())}")


def release_fields(version, suite, seconds):
    """What a suite's Release says of it, beside the sums of its indexes."""
    date = run("date", "--utc", "--rfc-email", f"--date=@{seconds}", output=True).strip()
    return {
        "Origin": ORIGIN,
        "Label": ORIGIN,
        "Suite": suite.codename,
        "Codename": suite.codename,
        "Date": date,
        "Architectures": " ".join(suite.architectures),
        "Components": COMPONENT,
        "Description": description(version, suite),
    }


def compressed(index):
    """<index>.xz beside <index>, the same bytes from every machine: one thread, no name."""
    with open(index.with_name(f"{index.name}.xz"), "wb") as output:
        run("xz", "--stdout", "--threads=1", "-9", index, stdout=output)


def rpm_md(folder, dist, version, seconds, sign):
    """The rpm-md repository in <folder>: the RPMs, and their metadata, repodata/, with its
    signed repomd.xml."""
    folder.mkdir(parents=True)
    rpms = [folder / rpm for _, rpm in packages(version).values()]
    for rpm in rpms:
        shutil.copyfile(dist / rpm.name, rpm)
    # createrepo_c records each RPM's time, and its own: SOURCE_DATE_EPOCH's, both.
    run("touch", "-d", f"@{seconds}", *rpms)
    run(
        "createrepo_c",
        "--quiet",
        "--no-database",  # dnf reads the XML; the SQLite files differ from run to run
        "--checksum=sha256",
        "--repomd-checksum=sha256",
        "--general-compress-type=xz",
        "--simple-md-filenames",
        "--workers=1",
        f"--revision={seconds}",
        "--set-timestamp-to-revision",
        ".",
        cwd=folder,
    )
    sign(folder / "repodata" / "repomd.xml", folder / "repodata" / "repomd.xml.asc", "detached")
    say("made the rpm-md repository of every RPM")


def signer(key, seconds):
    """The signing function of make() for gpg's secret <key>, at <seconds>."""

    def sign(data, signed, how):
        option = "--clearsign" if how == "clear" else "--detach-sign"
        signature.gpg_sign(key, seconds, signed, "--armor", option, data)

    return sign


def borrowing(borrowed, version):
    """The signing function of make() that signs nothing, but takes each signature from the
    repositories of the release <borrowed> (a folder, unpacked there), where what it signs is
    the same."""

    def sign(data, signed, how):
        relative = Path(*data.parts[data.parts.index(repository_top(version)) :])
        shipped = borrowed / relative
        if shipped.is_file() and shipped.read_bytes() == data.read_bytes():
            shutil.copyfile(borrowed / relative.with_name(signed.name), signed)
        else:
            say(f"{relative.with_name(signed.name)} is not signed: {shipped} is not the same")

    return sign
