# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The faults of the signatures that Debian's and rpm's own tools check, in the .changes, the
.dsc, the .buildinfo files and the RPMs, that need a real release, as release_faults.py runs
them: each plant changes a copy of its dist/ and, as an attacker would, rewrites every sum and
signature but those that it means to be wrong."""

import re
import shutil
import subprocess

import signature
from faults import Case, Key, environment

SIGNATURES = ("signatures",)
DSC = "reports_V-1.dsc"
CHANGES = "reports_V-1_multi.changes"
BUILDINFO = "reports_V-1_arm64.buildinfo"
RPM = "reports-V-1.x86_64.rpm"
OTHER_RPM = "reports-V-1.aarch64.rpm"
DSCVERIFY = "dscverify refuses {changes}, with the key that signed SHA256SUMS.asc:\n{output}"
RPM_K = "rpm -K refuses {file}, with the key that signed SHA256SUMS.asc:\n{output}"


def named(p, **files):
    """The placeholders of the case's messages: the files <files>, the .changes and the key."""
    p.values.update({key: p.path(name).name for key, name in files.items()})
    p.values.update(changes=p.path(CHANGES).name, key=p.key.fingerprint[-16:])


def other_key(p):
    """A key of another's, beside the case's."""
    return Key(p.scratch / "other", "other")


def changed_dsc(p):
    """The .dsc with a field more, its signature left as it was."""
    text = p.path(DSC).read_text(encoding="utf-8")
    p.write(
        DSC, re.sub(r"^(Format: .*\n)", r"\1Vcs-Git: https://example.org/r.git\n", text, flags=re.M)
    )
    named(p, file=DSC)
    p.seal(leave=[DSC])


def unsigned_buildinfo(p):
    """A .buildinfo without its signature."""
    p.write(BUILDINFO, signature.unsigned_text(p.path(BUILDINFO).read_text(encoding="utf-8")))
    named(p, file=BUILDINFO)
    p.seal(leave=[BUILDINFO])


def changes_by_another(p):
    """The .changes signed by another key, which the keyring holds too."""
    other = other_key(p)
    try:
        p.seal(leave=[CHANGES])
        text = signature.unsigned_text(p.path(CHANGES).read_text(encoding="utf-8"))
        p.write(CHANGES, text)
        with environment(GNUPGHOME=other.home):
            signature.clearsign(p.path(CHANGES), other.fingerprint, p.seconds)
        both = p.scratch / "both.gpg"
        both.write_bytes(p.key.keyring.read_bytes() + other.keyring.read_bytes())
        p.keyring = both
        p.sums()
        p.sign()
        named(p, file=CHANGES)
        p.values.update(other=other.fingerprint, signer=p.key.fingerprint)
    finally:
        other.close()


def changes_without_a_deb(p):
    """The .changes without the s390x .deb, in each of its sum fields, signed anew."""
    text = signature.unsigned_text(p.path(CHANGES).read_text(encoding="utf-8"))
    text = re.sub(r"(?m)^ .* reports_[^ ]*_s390x\.deb\n", "", text)
    p.write(CHANGES, text)
    named(p, file=CHANGES)
    p.values.update(deb=p.path("reports_V-1_s390x.deb").name)
    p.seal()


def rpms_unsigned_and_by_another(p):
    """One RPM without its signature, another signed by a key of another's."""
    p.seal(leave=[RPM, OTHER_RPM])
    subprocess.run(["rpmsign", "--delsign", p.path(RPM)], check=True, capture_output=True)
    other = other_key(p)
    try:
        made = p.scratch / "other.rpm"
        shutil.copyfile(p.path(OTHER_RPM), made)
        subprocess.run(["rpmsign", "--delsign", made], check=True, capture_output=True)
        with environment(GNUPGHOME=other.home):
            signature.rpmsign(made, other.fingerprint, p.seconds)
        p.replace(OTHER_RPM, made)
    finally:
        other.close()
    p.seal(leave=[RPM, OTHER_RPM])
    named(p, file=RPM, other=OTHER_RPM)


def rpm_with_sha1(p):
    """An RPM signed with SHA-1, which rpm itself still takes."""
    made = p.scratch / "sha1.rpm"
    shutil.copyfile(p.path(RPM), made)
    subprocess.run(["rpmsign", "--delsign", made], check=True, capture_output=True)
    with environment(GNUPGHOME=p.key.home):
        subprocess.run(
            [
                "rpmsign",
                "--define=__gpg /usr/bin/gpg",
                f"--define=_gpg_name {p.key.fingerprint}",
                "--define=_gpg_digest_algo sha1",
                f"--define=_gpg_sign_cmd_extra_args --batch --faked-system-time={p.seconds}!",
                "--addsign",
                made,
            ],
            check=True,
            capture_output=True,
            stdin=subprocess.DEVNULL,
        )
    p.replace(RPM, made)
    p.seal(leave=[RPM])
    named(p, file=RPM)


def broken_dsc_signature(p):
    """The .dsc's signature itself changed, its text as it was: what dpkg-source's own check
    of the signature refuses, beside the other checks of the source package."""
    text = p.path(DSC).read_text(encoding="utf-8")
    head, _, tail = text.partition("-----BEGIN PGP SIGNATURE-----\n")
    lines = tail.split("\n")
    lines[1] = ("B" if lines[1][0] != "B" else "C") + lines[1][1:]  # the signature's first line
    p.write(DSC, head + "-----BEGIN PGP SIGNATURE-----\n" + "\n".join(lines))
    named(p, file=DSC)
    p.seal(leave=[DSC])


CASES = [
    Case(
        name="a .dsc changed after it was signed",
        parts=SIGNATURES,
        plant=changed_dsc,
        messages=(
            "{file} is a bad signature of its text by the key {key}: its text or the signature"
            " has changed since it was signed",
            DSCVERIFY,
        ),
    ),
    Case(
        name="a .buildinfo that is not signed",
        parts=SIGNATURES,
        plant=unsigned_buildinfo,
        messages=("{file} is not clear-signed, where SHA256SUMS.asc is signed", DSCVERIFY),
    ),
    Case(
        name="a .changes signed by another key",
        parts=SIGNATURES,
        plant=changes_by_another,
        messages=(
            "{file} is signed by the key {other}, not by {signer}, as SHA256SUMS.asc is",
            DSCVERIFY,
        ),
    ),
    Case(
        name="a .changes that lists a .deb less",
        parts=SIGNATURES,
        plant=changes_without_a_deb,
        messages=("{file}'s Files: lacks [{deb}], and has beside []",),
    ),
    Case(
        name="an RPM not signed, and one signed by another key",
        parts=SIGNATURES,
        plant=rpms_unsigned_and_by_another,
        messages=(RPM_K, RPM_K.replace("{file}", "{other}")),
    ),
    Case(
        name="an RPM signed with SHA-1",
        parts=SIGNATURES,
        plant=rpm_with_sha1,
        messages=("{file} is signed with SHA1, which verify refuses, as it refuses SHA-1",),
    ),
    Case(
        name="a .dsc whose signature dpkg-source refuses",
        parts=("debian",),
        plant=broken_dsc_signature,
        messages=("{file}: dpkg-source --extract fails, as it would for its users:\n{output}",),
    ),
]
