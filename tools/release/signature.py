# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The release's OpenPGP signature: SHA256SUMS.asc, a detached signature of SHA256SUMS.

The release signs with gpg and the key that --signing-key names. The signature is dated
SOURCE_DATE_EPOCH, as every other file is, and an Ed25519 signature (RFC 8032) is a function
of the key and the data, so that the key's holder gets the same bytes from every clone. Its
check needs gpgv only, which every Debian and Ubuntu system has: a keyring in OpenPGP's
armour, as KEYS files are kept, is turned here into the binary form that gpgv reads.
"""

import base64
import re
import subprocess
from pathlib import Path

from common import Stop

NAME = "SHA256SUMS.asc"


def sign(sums, key, seconds):
    """Signs <sums> with the secret key <key> into <sums>.asc, dated <seconds>."""
    done = subprocess.run(
        [
            "gpg",
            "--batch",
            "--yes",
            f"--faked-system-time={seconds}!",
            f"--local-user={key}",
            "--armor",
            "--detach-sign",
            f"--output={sums.parent / NAME}",
            str(sums),
        ],
        capture_output=True,
        text=True,
        check=False,
    )
    if done.returncode != 0:
        raise Stop(
            f"gpg cannot sign {sums.name} with the key {key} at SOURCE_DATE_EPOCH, {seconds}:"
            f"\n{done.stderr}The signature is dated as every file is, so that it is the same"
            " from every clone: the key must be one of gpg's secret keys, made before the"
            " commit's time."
        )


def secret(key):
    """Fails unless gpg holds the secret key <key>."""
    done = subprocess.run(
        ["gpg", "--batch", "--list-secret-keys", key], capture_output=True, check=False
    )
    if done.returncode != 0:
        raise Stop(f"gpg has no secret key {key} to sign with (gpg --list-secret-keys lists them)")


def public_key(key, keyring):
    """Writes the public part of <key>, as gpg holds it, into the file <keyring>."""
    exported = subprocess.run(
        ["gpg", "--batch", "--export", key], stdout=subprocess.PIPE, check=True
    ).stdout
    if not exported:
        raise Stop(f"gpg has no public key {key}")
    Path(keyring).write_bytes(exported)


def dearmored(data):
    """The binary packets of an OpenPGP keyring, which may be armoured, in one or more blocks:
    each has its header lines, an empty line, the base64 lines, and "=" and its checksum."""
    if not data.lstrip().startswith(b"-----BEGIN PGP"):
        return data
    packets = b""
    for block in re.findall(rb"-----BEGIN PGP [^\n]*-----\r?\n(.*?)-----END PGP", data, re.DOTALL):
        lines = [line.strip() for line in block.splitlines()]
        body = lines[lines.index(b"") + 1 :] if b"" in lines else lines
        packets += base64.b64decode(b"".join(line for line in body if not line.startswith(b"=")))
    return packets


def fault(text):
    """A fault that check names: the mark by which tools/release/test_sites.py finds it."""
    return text


def check(folder, keyring, scratch):
    """The fault of <folder>'s signature of its SHA256SUMS by a key of <keyring>, or "" where
    it is good; and the key's fingerprint."""
    signature = folder / NAME
    if not signature.exists():
        return (
            fault(f"dist/ has no {NAME}, the signature of SHA256SUMS, which {keyring} is to check"),
            "",
        )
    binary = Path(scratch) / "keyring.gpg"
    binary.write_bytes(dearmored(Path(keyring).read_bytes()))
    done = subprocess.run(
        # gpgv takes a keyring without a folder as one of its home's: the path is absolute.
        [
            "gpgv",
            "--status-fd=1",
            f"--keyring={binary.resolve()}",
            signature,
            folder / "SHA256SUMS",
        ],
        capture_output=True,
        text=True,
        check=False,
    )
    status = dict(
        (words[1], words[2:])
        for words in (line.split() for line in done.stdout.splitlines())
        if len(words) > 1 and words[0] == "[GNUPG:]"
    )
    # gpgv exits 0, and says VALIDSIG, for a signature by an expired or a revoked key too.
    for state, why in (
        ("EXPKEYSIG", "which has expired"),
        ("REVKEYSIG", "which has been revoked"),
        ("EXPSIG", "in a signature that has expired"),
    ):
        if state in status:
            return fault(f"{NAME} is signed by the key {status[state][0]}, {why}"), ""
    if done.returncode == 0 and "VALIDSIG" in status and "GOODSIG" in status:
        return "", status["VALIDSIG"][0]
    if "BADSIG" in status:
        return (
            fault(
                f"{NAME} is a bad signature of SHA256SUMS by the key {status['BADSIG'][0]}:"
                " SHA256SUMS or the signature has changed since it was signed"
            ),
            "",
        )
    if "NO_PUBKEY" in status:
        return (
            fault(f"{NAME} is signed by the key {status['NO_PUBKEY'][0]}, which {keyring} lacks"),
            "",
        )
    return (
        fault(f"gpgv finds no good signature in {NAME} (status {done.returncode}):\n{done.stderr}"),
        "",
    )
