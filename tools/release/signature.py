# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The release's OpenPGP signature: SHA256SUMS.asc, a detached signature of SHA256SUMS.

The release signs with gpg and the key that --signing-key names. The signature is dated
SOURCE_DATE_EPOCH, as every other file is, and an Ed25519 signature (RFC 8032) is a function
of the key and the data, so that the key's holder gets the same bytes from every clone. Its
check needs gpgv and gpg only, which every Debian and Ubuntu system has: a keyring in
OpenPGP's armour, as KEYS files are kept, is turned here into the binary form that gpgv reads.

gpgv says that a signature is good where it is cryptographically so, even where its key has
been revoked or has expired, is weak or signed a weak digest: check holds its status lines to
verify's own policy, and learns the keys' sizes and states from gpg's listing of the keyring.
"""

import base64
import calendar
import re
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

from common import Stop, run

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


# What verify takes of a signature, by OpenPGP's numbers of its algorithms (RFC 9580): the line
# that Sequoia's standard policy draws. DSA, ElGamal and RSA under 2048 bits are within reach of
# those who would forge a signature, and so are the digests MD5, SHA-1 and RIPEMD-160.
KEY_ALGORITHMS = {
    1: "RSA",
    2: "RSA",
    3: "RSA",
    16: "ElGamal",
    17: "DSA",
    19: "ECDSA",
    20: "ElGamal",
    22: "EdDSA",
    27: "Ed25519",
    28: "Ed448",
}
TAKEN = {"RSA", "ECDSA", "EdDSA", "Ed25519", "Ed448"}
RSA_BITS = 2048
DIGESTS = {8: "SHA-256", 9: "SHA-384", 10: "SHA-512", 11: "SHA-224", 12: "SHA3-256", 14: "SHA3-512"}
BROKEN = {1: "MD5", 2: "SHA-1", 3: "RIPEMD-160"}
BINARY = "00"  # the class of a binary document's signature, as the release makes it


@dataclass(frozen=True, kw_only=True)
class PublicKey:
    """A key or a subkey of a keyring, as gpg lists it (--with-colons)."""

    fingerprint: str
    validity: str  # gpg's letter: "r" revoked, "e" expired, among others
    bits: int
    algorithm: int
    expires: int | None  # seconds since the epoch; None: never


@dataclass(frozen=True, kw_only=True)
class Made:
    """A cryptographically good signature, as gpgv's VALIDSIG tells it."""

    key: str  # the fingerprint of the key or subkey that made it
    primary: str  # the fingerprint of its primary key
    algorithm: int  # its public-key algorithm
    seconds: int  # when it was made
    expires: int | None  # when the signature itself expires; None: never
    digest: int
    kind: str  # its class, two hexadecimal digits


@dataclass(frozen=True, kw_only=True)
class Checked:
    """The faults of a signature, none where it is good, and the key that made it."""

    faults: tuple[str, ...] = ()
    key: str = ""  # the primary key's fingerprint, where the signature is good
    subkey: str = ""  # the subkey's that made it, where a subkey did


def seconds(text):
    """A time of gpg's status lines: seconds since the epoch, or ISO 8601 (with a T); None
    for 0 or nothing, which is never."""
    if "T" in text:
        return calendar.timegm(time.strptime(text, "%Y%m%dT%H%M%S"))
    return int(text) or None if text else None


def when(stamp):
    return time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(stamp))


def listed_keys(keyring, scratch):
    """Every key and subkey of the binary <keyring>, by fingerprint, as gpg lists it without
    importing it: a home of its own in <scratch>, which no keyring of the user's is in."""
    home = Path(scratch) / "listing-gnupg"
    home.mkdir(mode=0o700, exist_ok=True)
    listing = run(
        "gpg",
        f"--homedir={home}",
        "--batch",
        "--with-colons",
        "--import-options=show-only",
        "--import",
        keyring,
        output=True,
        stderr=subprocess.DEVNULL,
    )
    found, record = {}, None
    for fields in (line.split(":") for line in listing.splitlines()):
        if fields[0] in ("pub", "sub"):
            record = fields
        elif fields[0] == "fpr" and record:
            found[fields[9]] = PublicKey(
                fingerprint=fields[9],
                validity=record[1],
                bits=int(record[2] or 0),
                algorithm=int(record[3] or 0),
                expires=seconds(record[6]),
            )
            record = None
    return found


def statuses(output):
    """gpgv's status lines, signature by signature (each starts with NEWSIG): for each, the
    words of each keyword's first line, by the keyword."""
    signatures = []
    for words in (line.split() for line in output.splitlines()):
        if len(words) < 2 or words[0] != "[GNUPG:]":
            continue
        if words[1] == "NEWSIG" or not signatures:
            signatures.append({})
        signatures[-1].setdefault(words[1], words[2:])
    return signatures


def made(validsig):
    """The signature that a VALIDSIG line's words describe."""
    return Made(
        key=validsig[0],
        primary=validsig[9] if len(validsig) > 9 else validsig[0],
        algorithm=int(validsig[6]),
        seconds=seconds(validsig[2]) or 0,
        expires=seconds(validsig[3]),
        digest=int(validsig[7]),
        kind=validsig[8].upper(),
    )


def gpgv(signature, data, keyring):
    """gpgv's check of <signature> of <data> by a key of the binary <keyring>."""
    return subprocess.run(
        # gpgv takes a keyring without a folder as one of its home's: the path is absolute.
        ["gpgv", "--status-fd=1", f"--keyring={keyring.resolve()}", signature, data],
        capture_output=True,
        text=True,
        check=False,
    )


def check(folder, keyring, scratch, *, pinned=None):
    """The faults of <folder>'s signature of its SHA256SUMS by a key of <keyring>, none where
    it is good and its key the one <pinned> (a fingerprint), if any; and the key."""
    signature = folder / NAME
    if not signature.exists():
        return Checked(
            faults=(
                fault(
                    f"dist/ has no {NAME}, the signature of SHA256SUMS, which {keyring} is to check"
                ),
            )
        )
    binary = Path(scratch) / "keyring.gpg"
    binary.write_bytes(dearmored(Path(keyring).read_bytes()))
    done = gpgv(signature, folder / "SHA256SUMS", binary)
    signatures = statuses(done.stdout)
    if len(signatures) > 1:
        return Checked(
            faults=(
                fault(f"{NAME} holds {len(signatures)} signatures, where the release makes one"),
            )
        )
    status = signatures[0] if signatures else {}
    # gpgv exits 0, and says VALIDSIG, for a good signature by an expired or a revoked key too,
    # by a weak key or with a weak digest: the policy is verify's. An expired signature is
    # good but for its date, which gpgv fails.
    if "VALIDSIG" in status and (done.returncode == 0 or "EXPSIG" in status):
        good = made(status["VALIDSIG"])
        faults = policy(good, status, listed_keys(binary, scratch))
        if pinned and pinned.replace(" ", "").upper() != good.primary:
            faults.append(
                fault(
                    f"{NAME} is signed by the key {good.primary}, not by {pinned}, the key that"
                    " --fingerprint pins"
                )
            )
        subkey = good.key if good.key != good.primary else ""
        return Checked(faults=tuple(faults), key="" if faults else good.primary, subkey=subkey)
    return Checked(faults=(unchecked(status, keyring, done),))


def unchecked(status, keyring, done):
    """The fault of a signature that gpgv finds no good one."""
    if "BADSIG" in status:
        return fault(
            f"{NAME} is a bad signature of SHA256SUMS by the key {status['BADSIG'][0]}:"
            " SHA256SUMS or the signature has changed since it was signed"
        )
    if "NO_PUBKEY" in status:
        return fault(f"{NAME} is signed by the key {status['NO_PUBKEY'][0]}, which {keyring} lacks")
    return fault(
        f"gpgv finds no good signature in {NAME} (status {done.returncode}):\n{done.stderr}"
    )


def policy(good, status, keys):
    """The faults of the good signature <good>, by the keys of its keyring, <keys>: its keys'
    states, algorithms and sizes, its own expiry, digest and class."""
    signer = f"the key {good.primary}"
    if good.key != good.primary:
        signer = f"the subkey {good.key} of the key {good.primary}"
    unlisted = PublicKey(fingerprint="", validity="", bits=0, algorithm=0, expires=None)
    holders = [("the key", keys.get(good.primary, unlisted))]
    if good.key != good.primary:
        holders.append(("the subkey", keys.get(good.key, unlisted)))
    faults = states(good, status, signer, holders)
    for holder, key in holders:
        kind = refused(key.algorithm or good.algorithm, key.bits)
        if kind:
            faults.append(
                fault(
                    f"{NAME} is signed by {signer}: {holder} is {kind}, which verify refuses:"
                    f" it takes RSA keys of {RSA_BITS} bits or more, ECDSA and EdDSA keys"
                )
            )
    if "EXPSIG" in status and good.expires:
        faults.append(
            fault(
                f"{NAME} is signed by {signer}, in a signature that expired on {when(good.expires)}"
            )
        )
    if good.digest not in DIGESTS:
        digest = BROKEN.get(good.digest, f"the digest algorithm {good.digest}")
        faults.append(
            fault(
                f"{NAME} is made with {digest}, which verify refuses: it takes"
                f" {', '.join(sorted(set(DIGESTS.values())))}, not SHA-1 or what is weaker"
            )
        )
    if good.kind != BINARY:
        described = ", a text document's" if good.kind == "01" else ""
        faults.append(
            fault(
                f"{NAME} is a signature of class {good.kind}{described}, not of class {BINARY},"
                " a binary document's, as the release makes it"
            )
        )
    return faults


def states(good, status, signer, holders):
    """The faults of <holders>, the key and the subkey that made <good>, where either is
    revoked or expired, by gpg's listing or gpgv's word: the primary key first, whose state
    its subkeys share."""
    faults = []
    revoked = next((holder for holder, key in holders if key.validity == "r"), None)
    if revoked is None and "REVKEYSIG" in status:
        revoked = holders[-1][0]
    if revoked:
        faults.append(fault(f"{NAME} is signed by {signer}: {revoked} has been revoked"))
    expired = next(((holder, key) for holder, key in holders if key.validity == "e"), None)
    if expired is None and "EXPKEYSIG" in status:
        expired = holders[-1]
    if expired:
        holder, key = expired
        stamp = key.expires or next((key.expires for _, key in holders if key.expires), None)
        date = when(stamp) if stamp else "a date that gpg does not list"
        relation = "after" if stamp and stamp > good.seconds else "before"
        faults.append(
            fault(
                f"{NAME} is signed by {signer}: {holder} expired on {date}, {relation} it"
                f" signed on {when(good.seconds)}"
            )
        )
    return faults


def refused(algorithm, bits):
    """What a key of <algorithm> and <bits> is, where verify refuses it; "" where it takes it."""
    name = KEY_ALGORITHMS.get(algorithm)
    if name in TAKEN and (name != "RSA" or bits >= RSA_BITS):
        return ""
    if name is None:
        return f"a key of the public-key algorithm {algorithm}"
    return f"{'a' if name == 'DSA' else 'an'} {name} key of {bits} bits"
