# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""verify's part contents: every shipped copy of a file of the commit is that file, or is made
from it by a named step, and the source archive is the commit, its RPM spec the template's."""

import gzip
import re
import shutil

from check_source import made
from common import (
    facts,
    files_below,
    listed,
    machines,
    overview_pages,
    rpm_version,
    shipped_readme,
    windows,
)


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
    for deb, rpm in v.packages_of.values():
        found[deb] = ("usr",)
        found[rpm] = ("usr",)
    return found


# Every shipped copy of a file of the commit is that file, byte for byte, or is made from it
# by a named step: LICENSE; the README, as the archives ship it, which then links to no file
# that they do not ship; each program's man page, in each language; and the overview pages,
# as the build makes them. The source archive holds exactly the commit's files, each as the
# commit has it, and .source-date-epoch, .release-version, .release-commit,
# .release-maintainer and reports.spec.
def contents(v):
    expected, pages = expected_files(v)
    for file, inside in shipments(v).items():
        folder = v.folder(file, *inside)
        if not folder:
            continue
        if not file.endswith((".deb", ".rpm")):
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
            sorted(
                [
                    *files,
                    ".source-date-epoch",
                    ".release-version",
                    ".release-commit",
                    ".release-maintainer",
                    "reports.spec",
                ]
            ),
        )
        spec(v, source / "reports.spec")
        for file in files:
            same(v, f"{v.top('source')}.tar.gz: {file}", source / file, v.commit / file)


# The lines that begin a section of an RPM spec, which rpm reads up to the next.
SPEC_SECTION = re.compile(
    r"^%(package|description|prep|generate_buildrequires|conf|build|install|check|clean"
    r"|pre|post|preun|postun|pretrans|posttrans|preuntrans|postuntrans|verifyscript"
    r"|(?:trans)?filetrigger(?:in|un|postun)?|trigger(?:in|un|postun|prein)?|files"
    r"|changelog|sepolicy|patchlist|sourcelist|end)(\s.*)?$"
)


def spec_sections(text):
    """[(the line that begins it, its lines)] of each section of an RPM spec's <text>, the
    first the preamble, whose line is "preamble"."""
    sections = [("preamble", [])]
    for line in text.split("\n"):
        if SPEC_SECTION.match(line):
            sections.append((line, []))
        else:
            sections[-1][1].append(line)
    return sections


def spec(v, spec_file):
    """Fails unless the source archive's RPM spec is packaging/reports.spec.in as the build
    fills it in (cmake/source-package.cmake), line for line: of the release's version, its
    description and its changelog, and nothing beside."""
    if not spec_file.exists():
        return  # the listing of the source names it
    text = spec_file.read_text(encoding="utf-8")
    archive = f"{v.top('source')}.tar.gz"
    before = len(v.failures)
    version = re.search(r"^Version: +(.*)$", text, re.MULTILINE)
    if not version or version[1] != rpm_version(v.version):
        v.fail(f"{archive}: reports.spec's Version is not {rpm_version(v.version)}")
    # The version's line is the check's before, which names it.
    found = spec_sections(re.sub(r"^Version: .*\n", "", text, count=1, flags=re.MULTILINE))
    made_text = made(v).spec.read_text(encoding="utf-8")
    wanted = spec_sections(re.sub(r"^Version: .*\n", "", made_text, count=1, flags=re.MULTILINE))
    v.differ(
        f"{archive}: reports.spec's sections, beside packaging/reports.spec.in's",
        [line for line, _ in found],
        [line for line, _ in wanted],
    )
    if found[0] != wanted[0]:
        v.differ(
            f"{archive}: reports.spec's preamble, beside packaging/reports.spec.in's as the build"
            " fills it",
            found[0][1],
            wanted[0][1],
        )
    bodies = dict(found[1:])
    for section, body in wanted[1:]:
        if section in bodies and bodies[section] != body:
            v.fail(f"{archive}: reports.spec's {section} is not packaging/reports.spec.in's")
    if len(v.failures) == before and text != made_text:
        v.fail(f"{archive}: reports.spec is not packaging/reports.spec.in as the build fills it")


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
