# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The release's OpenPGP signatures: SHA256SUMS.asc, a detached signature of SHA256SUMS, and
those that Debian's and rpm's own tools check, in the files themselves: each .buildinfo, the
.dsc and the .changes clear-signed, as debsign signs them, and each RPM signed by rpmsign.

The release signs with gpg and the key that --signing-key names. A signature is dated
SOURCE_DATE_EPOCH, as every other file is, or, where the key is newer than the commit (a key
that signs an earlier release again, RELEASING.md), the time that its signing key was made:
its own time, the same from every clone. An Ed25519 signature (RFC 8032) is a function of the
key, the time and the data, so that the key's holder gets the same bytes from every clone.
Its check needs gpgv and gpg only, which every Debian and Ubuntu system has: a keyring in
OpenPGP's armour, as KEYS files are kept, is turned here into the binary form that gpgv reads.

gpgv says that a signature is good where it is cryptographically so, even where its key has
been revoked or has expired, is weak or signed a weak digest: check holds its status lines to
verify's own policy, and learns the keys' sizes and states from gpg's listing of the keyring.
"""

import base64
import calendar
import re
import struct
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

from common import Stop, run

NAME = "SHA256SUMS.asc"


def signing_time(key, seconds):
    """When <key> signs a release of SOURCE_DATE_EPOCH <seconds>: then, or, where the newest
    of its keys that sign (the one gpg signs with) was made later, at that time."""
    listing = run("gpg", "--batch", "--with-colons", "--list-secret-keys", key, output=True)
    made = [
        int(fields[5])
        for fields in (line.split(":") for line in listing.splitlines())
        if fields[0] in ("sec", "ssb") and "s" in fields[11] and fields[1] not in ("r", "e")
    ]
    return max([seconds, *made])


def gpg_sign(key, seconds, output, *how):
    """gpg's signature by <key>, at <seconds>, into <output>, made <how>."""
    done = subprocess.run(
        [
            "gpg",
            "--batch",
            "--yes",
            f"--faked-system-time={seconds}!",
            f"--local-user={key}",
            f"--output={output}",
            *map(str, how),
        ],
        capture_output=True,
        text=True,
        check=False,
    )
    if done.returncode != 0:
        raise Stop(
            f"gpg cannot sign {Path(how[-1]).name} with the key {key} at {seconds}:"
            f"\n{done.stderr}The signature is dated as every file is, or once the key was"
            " made, so that it is the same from every clone: the key must be one of gpg's"
            " secret keys."
        )


def sign(sums, key, seconds):
    """Signs <sums> with the secret key <key> into <sums>.asc, dated <seconds>."""
    gpg_sign(key, seconds, sums.parent / NAME, "--armor", "--detach-sign", sums)


def clearsign(path, key, seconds):
    """Signs the text file <path> in place, as debsign does: clear-signed by <key>, dated
    <seconds>."""
    signed = path.with_name(f"{path.name}.signed")
    gpg_sign(key, seconds, signed, "--clearsign", path)
    signed.replace(path)


def rpmsign(path, key, seconds):
    """Signs the RPM <path> in place with rpmsign, by <key>, dated <seconds>: the header's
    signature, which rpm -K checks, made by gpg (which Debian's rpm calls gpg2)."""
    done = run(
        "rpmsign",
        "--define=__gpg /usr/bin/gpg",
        f"--define=_gpg_name {key}",
        f"--define=_gpg_sign_cmd_extra_args --batch --faked-system-time={seconds}!",
        "--addsign",
        path,
        check=False,
        stdin=subprocess.DEVNULL,
        capture_output=True,
    )
    if done.returncode != 0:
        raise Stop(f"rpmsign cannot sign {path.name} with the key {key}:\n{done.stderr}")


# A clear-signed text, as gpg writes it: its header, the text, dash-escaped, and the signature.
CLEAR_SIGNED = re.compile(
    r"-----BEGIN PGP SIGNED MESSAGE-----\n(?:[^\n]+\n)*\n(.*?)\n"
    r"-----BEGIN PGP SIGNATURE-----\n.*?-----END PGP SIGNATURE-----\n",
    re.DOTALL,
)


def unsigned_text(text):
    """The text that the clear-signed <text> signs, as it was before it was signed; <text>
    itself where it is not clear-signed."""
    found = CLEAR_SIGNED.fullmatch(text)
    if not found:
        return text
    lines = found[1].split("\n")
    return "\n".join(line[2:] if line.startswith("- ") else line for line in lines) + "\n"


def signed_content(path):
    """What the signatures of the file <path> sign, whether it is signed or not: a text's own,
    without its clear signature; an RPM's lead, header and payload, without its signature
    header, which holds the signatures and the digests of what follows, and whose space the
    signatures take; any other file's bytes."""
    data = Path(path).read_bytes()
    if path.name.endswith(".rpm"):
        # The lead, 96 bytes; the signature header: 8 bytes of magic, the count of its
        # entries and the size of its store, 16 bytes an entry, the store, padded to 8.
        count, size = struct.unpack(">II", data[104:112])
        end = 112 + 16 * count + size
        return data[:96] + data[end + (-end % 8) :]
    if data.startswith(b"-----BEGIN PGP SIGNED MESSAGE-----"):
        return unsigned_text(data.decode("utf-8")).encode("utf-8")
    return data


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
BINARY = "00"  # the class of a binary document's signature, as SHA256SUMS.asc is made
TEXT = "01"  # a text document's, as a clear-signed file is
CLASSES = {BINARY: ", a binary document's", TEXT: ", a text document's"}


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
    """gpgv's check of <signature> of <data> (None: of a clear-signed text's own) by a key of
    the binary <keyring>."""
    return subprocess.run(
        # gpgv takes a keyring without a folder as one of its home's: the path is absolute.
        [
            "gpgv",
            "--status-fd=1",
            f"--keyring={keyring.resolve()}",
            signature,
            *([data] if data else []),
        ],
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
    return check_file(signature, keyring, scratch, data=folder / "SHA256SUMS", pinned=pinned)


def check_file(signature, keyring, scratch, *, data=None, pinned=None, kind=BINARY, name=None):
    """The faults of the signature <signature> of the file <data> (or, clear-signed, of its own
    text, of class <kind>) by a key of <keyring>, as check finds them, each naming the signature
    <name> (by default its file name)."""
    binary = Path(scratch) / "keyring.gpg"
    binary.write_bytes(dearmored(Path(keyring).read_bytes()))
    done = gpgv(signature, data, binary)
    signatures = statuses(done.stdout)
    name = name or signature.name
    if len(signatures) > 1:
        return Checked(
            faults=(
                fault(f"{name} holds {len(signatures)} signatures, where the release makes one"),
            )
        )
    status = signatures[0] if signatures else {}
    # gpgv exits 0, and says VALIDSIG, for a good signature by an expired or a revoked key too,
    # by a weak key or with a weak digest: the policy is verify's. An expired signature is
    # good but for its date, which gpgv fails.
    if "VALIDSIG" in status and (done.returncode == 0 or "EXPSIG" in status):
        good = made(status["VALIDSIG"])
        faults = policy(name, good, status, listed_keys(binary, scratch), kind)
        if pinned and pinned.replace(" ", "").upper() != good.primary:
            faults.append(
                fault(
                    f"{name} is signed by the key {good.primary}, not by {pinned}, the key that"
                    " --fingerprint pins"
                )
            )
        subkey = good.key if good.key != good.primary else ""
        return Checked(faults=tuple(faults), key="" if faults else good.primary, subkey=subkey)
    signed = data.name if data else "its text"
    return Checked(faults=(unchecked(name, signed, status, keyring, done),))


def unchecked(name, signed, status, keyring, done):
    """The fault of a signature that gpgv finds no good one."""
    if "BADSIG" in status:
        return fault(
            f"{name} is a bad signature of {signed} by the key {status['BADSIG'][0]}:"
            f" {signed} or the signature has changed since it was signed"
        )
    if "NO_PUBKEY" in status:
        return fault(
            f"{name} is signed by the key {status['NO_PUBKEY'][0]}, which {keyring} lacks (a"
            " key that has left KEYS signs no release any more: RELEASING.md)"
        )
    return fault(
        f"gpgv finds no good signature in {name} (status {done.returncode}):\n{done.stderr}"
    )


def policy(name, good, status, keys, kind):
    """The faults of the good signature <good>, <name>, by the keys of its keyring, <keys>: its
    keys' states, algorithms and sizes, its own expiry, its digest, and its class, <kind>."""
    signer = f"the key {good.primary}"
    if good.key != good.primary:
        signer = f"the subkey {good.key} of the key {good.primary}"
    unlisted = PublicKey(fingerprint="", validity="", bits=0, algorithm=0, expires=None)
    holders = [("the key", keys.get(good.primary, unlisted))]
    if good.key != good.primary:
        holders.append(("the subkey", keys.get(good.key, unlisted)))
    faults = states(name, good, status, signer, holders)
    for holder, key in holders:
        weak = refused(key.algorithm or good.algorithm, key.bits)
        if weak:
            faults.append(
                fault(
                    f"{name} is signed by {signer}: {holder} is {weak}, which verify refuses:"
                    f" it takes RSA keys of {RSA_BITS} bits or more, ECDSA and EdDSA keys"
                )
            )
    if "EXPSIG" in status and good.expires:
        faults.append(
            fault(
                f"{name} is signed by {signer}, in a signature that expired on {when(good.expires)}"
            )
        )
    if good.digest not in DIGESTS:
        digest = BROKEN.get(good.digest, f"the digest algorithm {good.digest}")
        faults.append(
            fault(
                f"{name} is made with {digest}, which verify refuses: it takes"
                f" {', '.join(sorted(set(DIGESTS.values())))}, not SHA-1 or what is weaker"
            )
        )
    if good.kind != kind:
        faults.append(
            fault(
                f"{name} is a signature of class {good.kind}{CLASSES.get(good.kind, '')}, not"
                f" of class {kind}{CLASSES[kind]}, as the release makes it"
            )
        )
    return faults


def states(name, good, status, signer, holders):
    """The faults of <holders>, the key and the subkey that made <good>, where either is
    revoked or expired, by gpg's listing or gpgv's word: the primary key first, whose state
    its subkeys share."""
    faults = []
    revoked = next((holder for holder, key in holders if key.validity == "r"), None)
    if revoked is None and "REVKEYSIG" in status:
        revoked = holders[-1][0]
    if revoked:
        faults.append(fault(f"{name} is signed by {signer}: {revoked} has been revoked"))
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
                f"{name} is signed by {signer}: {holder} expired on {date}, {relation} it"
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
