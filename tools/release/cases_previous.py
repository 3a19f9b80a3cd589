# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults of an earlier release that --previous names, which the packages upgrade from, as
release_faults.py runs them: each plant makes the earlier release of a copy of the real one,
which verify must refuse before anything of it runs."""

import shutil

from faults import Case, Key, link_copy

PREVIOUS = ("previous",)
UNFIT = "--previous {previous} is not a release to upgrade from:\n  "


def previous(change=None):
    """A plant: --previous names a copy of the planted release itself, which <change>(copy, p)
    changes first, where given."""

    def plant(p):
        folder = link_copy(p.dist, p.scratch / "previous")
        if change:
            change(folder, p)
        p.previous = folder
        p.values["previous"] = folder

    return plant


def changed_file(folder, p):
    """The repositories' archive of <folder> with other bytes, its sum left as it was."""
    archive = folder / p.path("reports-V-repository.tar.gz").name
    data = archive.read_bytes()
    archive.unlink()
    archive.write_bytes(data + b"\0")
    p.values["file"] = archive.name


def signed_by_another(folder, p):
    """SHA256SUMS of <folder> signed by a key of no keyring's."""
    other = Key(p.scratch / "other", "other")
    signed = folder / "SHA256SUMS.asc"
    signed.unlink()
    other.sign(folder / "SHA256SUMS", p.seconds)
    other.close()
    p.values["other"] = other.fingerprint


def without_repositories(folder, p):
    """<folder> without its repositories' archive, its sums written and signed again."""
    archive = folder / p.path("reports-V-repository.tar.gz").name
    archive.unlink()
    sums = folder / "SHA256SUMS"
    kept = [line for line in sums.read_text().splitlines() if not line.endswith(archive.name)]
    sums.unlink()
    sums.write_text("".join(f"{line}\n" for line in kept))
    (folder / "SHA256SUMS.asc").unlink()
    p.key.sign(sums, p.seconds)
    p.values["file"] = archive.name


def no_release(folder, p):
    """<folder> with none of a release's files."""
    shutil.rmtree(folder)
    folder.mkdir()


CASES = [
    Case(
        name="an earlier release that is this one",
        parts=PREVIOUS,
        plant=previous(),
        messages=("--previous {previous} holds {version}, which is not older than {version}",),
    ),
    Case(
        name="an earlier release with a file that is not its sums'",
        parts=PREVIOUS,
        plant=previous(changed_file),
        messages=(UNFIT + "SHA256SUMS: the sum of {file} is wrong",),
    ),
    Case(
        name="an earlier release signed by a key of no keyring",
        parts=PREVIOUS,
        plant=previous(signed_by_another),
        messages=(
            UNFIT + "SHA256SUMS.asc is signed by the key {signer}, which {keyring} lacks (a"
            " key that has left KEYS signs no release any more: RELEASING.md)",
        ),
    ),
    Case(
        name="an earlier release without its repositories",
        parts=PREVIOUS,
        plant=previous(without_repositories),
        messages=(UNFIT + "{previous} has no {file}, which the part repository reads",),
    ),
    Case(
        name="an earlier release that is no release",
        parts=PREVIOUS,
        plant=previous(no_release),
        messages=(
            "--previous {previous} is no release: its SHA256SUMS names no source package"
            " (reports_V.orig.tar.gz)",
        ),
    ),
]
