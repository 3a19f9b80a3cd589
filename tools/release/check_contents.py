# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's part contents: every shipped copy of a file of the commit is that file, or is made
from it by a named step, and the source archive is the commit, its RPM spec the template's."""

import gzip
import re
import shutil

from common import facts, files_below, listed, machines, overview_pages, shipped_readme, windows


def expected_files(v):
    """What the commit makes of the files that are shipped, in a folder: LICENSE, the README
    as the archives ship it, and share/man/, the man pages and the overview pages, as the build
    makes them; and the paths of the pages there."""
    expected = v.scratch / "expected"
    man = expected / "share" / "man"
    overview = overview_pages(v.commit, v.scratch / "overview")
    for language in ["", *facts()["languages"]]:
        section = man / language
        (section / "man1").mkdir(parents=True)
        (section / "man7").mkdir()
        for program in facts()["programs"]:
            shutil.copy(v.commit / "man" / language / f"{program}.1", section / "man1")
        shutil.copy(overview / (language or ".") / "reports.7", section / "man7")
    readme = shipped_readme((v.commit / "README.md").read_text(encoding="utf-8"))
    (expected / "README.md").write_text(readme, encoding="utf-8")
    shutil.copy(v.commit / "LICENSE", expected)
    return expected, [f"share/man/{page}" for page in files_below(man)]


def shipments(v):
    """Each file of dist/ that ships copies of the commit's files: {its name: the folder inside
    it that holds them}."""
    found = {f"{v.top('linux', name)}.tar.gz": (v.top("linux", name),) for name in machines()}
    for name in windows():
        found[f"{v.top('windows', name)}.zip"] = (v.top("windows", name),)
    for deb, _ in v.packages_of.values():
        found[deb] = ("usr",)
    return found


# Every shipped copy of a file of the commit is that file, byte for byte, or is made from it
# by a named step: LICENSE; the README, as the archives ship it, which then links to no file
# that they do not ship; each program's man page, in each language; and the overview pages,
# as the build makes them. The source archive holds exactly the commit's files, each as the
# commit has it, and .source-date-epoch, .release-version and reports.spec.
def contents(v):
    expected, pages = expected_files(v)
    for file, inside in shipments(v).items():
        folder = v.folder(file, *inside)
        if not folder:
            continue
        if not file.endswith(".deb"):
            same(v, f"{file}: LICENSE", folder / "LICENSE", expected / "LICENSE")
            same(v, f"{file}: README.md", folder / "README.md", expected / "README.md")
            if (folder / "README.md").exists():
                links = re.findall(r"\]\([^)]+\)", (folder / "README.md").read_text())
                if links:
                    v.fail(f"{file}: its README links to what it does not ship: {listed(links)}")
        if file.endswith(".zip"):
            continue  # a zip ships no man page
        for page in pages:
            same(v, f"{file}: {page}", folder / page, expected / page)
    source = v.folder(f"{v.top('source')}.tar.gz", v.top("source"))
    if source:
        files = files_below(v.commit)
        v.differ(
            f"{v.top('source')}.tar.gz, beside the commit's files",
            files_below(source),
            sorted([*files, ".source-date-epoch", ".release-version", "reports.spec"]),
        )
        spec(v, source / "reports.spec")
        for file in files:
            same(v, f"{v.top('source')}.tar.gz: {file}", source / file, v.commit / file)


def spec(v, spec_file):
    """Fails unless the source archive's RPM spec is packaging/reports.spec.in as the build
    makes it: of the release's version, built and installed with cmake, tested in %check."""
    if not spec_file.exists():
        return  # the listing of the source names it
    text = spec_file.read_text(encoding="utf-8")
    template = (v.commit / "packaging" / "reports.spec.in").read_text(encoding="utf-8")
    archive = f"{v.top('source')}.tar.gz"
    version = re.search(r"^Version: +(.*)$", text, re.MULTILINE)
    if not version or version[1] != v.version:
        v.fail(f"{archive}: reports.spec's Version is not {v.version}")
    for section in re.findall(r"^%[a-z]+$", template, re.MULTILINE):
        body = re.search(rf"^{section}\n((?:(?!%[a-z]+\n).*\n)*)", template, re.MULTILINE)
        if body and "@" in body[1]:
            continue  # made of the version's data: the description, the changelog
        if section not in text.split("\n") or (body and body[1] not in text):
            v.fail(f"{archive}: reports.spec's {section} is not packaging/reports.spec.in's")


def same(v, what, shipped, expected):
    """Fails unless both hold the same bytes; <shipped> may be compressed, as <shipped>.gz. A
    file that is not there at all is the archive's listing's to name."""
    packed = shipped.with_name(f"{shipped.name}.gz")
    if packed.exists():
        data = gzip.decompress(packed.read_bytes())
    elif shipped.exists():
        data = shipped.read_bytes()
    else:
        v.fail(f"{what} is not there")
        return
    if data != expected.read_bytes():
        v.fail(f"{what} is not as the commit makes it")
