# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The signature's faults, each named: python3 -m unittest discover -s tools/release

CASES are the verifier's messages of the signature's policy, which test_faults.py plants in
its made-up dist/, among its own cases: a key or subkey revoked or expired, a weak key, a weak
digest, another class, the key that --fingerprint pins, and no keyring. Keys of gpg's other
algorithms are made once for that test class (SIGNERS), the others by each case.

The class below holds signature.py's own functions to their results; it makes its throw-away
keys in a GNUPGHOME of its own, which leaves with it."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import faults
import signature
from common import Stop
from faults import Case, Key, environment

SIGNATURE = ("signature",)
LISTING = ("listing",)

SIGNED_AT = 1797811200  # 2026-12-21, a day after the keys' time
KEYS_MADE = "20261220T000000"


def make_key(name):
    """A new Ed25519 signing key, without a passphrase, and its fingerprint."""
    subprocess.run(
        [
            "gpg",
            "--batch",
            "--quiet",
            f"--faked-system-time={KEYS_MADE}!",
            "--passphrase=",
            "--quick-gen-key",
            f"{name} <{name}@example.org>",
            "ed25519",
            "sign",
            "never",
        ],
        check=True,
        capture_output=True,
    )
    listing = subprocess.run(
        ["gpg", "--batch", "--with-colons", "--list-secret-keys", f"{name}@example.org"],
        check=True,
        capture_output=True,
        text=True,
    ).stdout
    return next(line.split(":")[9] for line in listing.splitlines() if line.startswith("fpr:"))


WEAK_DIGEST = (
    ", which verify refuses: it takes SHA-224, SHA-256, SHA-384, SHA-512, SHA3-256, SHA3-512,"
    " not SHA-1 or what is weaker"
)


def revoked_key(p):
    other = Key(p.scratch / "other", "revoked")
    p.remove(signature.NAME)
    other.sign(p.path("SHA256SUMS"), p.seconds)
    other.revoke()
    other.close()
    p.keyring = other.keyring
    p.values["key"] = other.fingerprint


def expired_key(p):
    """A signature made while its key was valid, which has expired since."""
    other = Key(p.scratch / "other", "expiring", expires="1d")
    p.remove(signature.NAME)
    other.sign(p.path("SHA256SUMS"), NOON)  # within the key's day
    other.close()
    p.keyring = other.keyring
    p.values["key"] = other.fingerprint


NOON = 946728000  # 2000-01-01T12:00:00Z, half a day after the keys are made (faults.KEYS_MADE)


def signed_by(p, key, *options, seconds=None):
    """Signs SHA256SUMS anew with <key>, as the release does but for gpg's <options>, dated
    <seconds> (the commit's time), to be checked against <key>'s keyring."""
    p.path(signature.NAME).unlink(missing_ok=True)
    with environment(GNUPGHOME=key.home):
        subprocess.run(
            [
                "gpg",
                "--batch",
                f"--faked-system-time={seconds or p.seconds}!",
                f"--local-user={key.fingerprint}",
                *options,
                "--armor",
                "--detach-sign",
                f"--output={p.path(signature.NAME)}",
                p.path("SHA256SUMS"),
            ],
            check=True,
            capture_output=True,
        )
    p.keyring = key.keyring
    p.values["key"] = key.fingerprint


def gpg(key, *arguments, commands=None):
    """gpg run on <key>'s home, fed <commands> (--edit-key's), which exports its public keys
    anew after."""
    with environment(GNUPGHOME=key.home):
        feed = ["--command-fd=0", "--pinentry-mode=loopback"] if commands else []
        subprocess.run(
            ["gpg", "--batch", "--passphrase=", *feed, *arguments],
            input=commands,
            text=True,
            check=True,
            capture_output=True,
        )
        signature.public_key(key.fingerprint, key.keyring)


def with_subkey(p, name, *, expires="never"):
    """A key of the case's own, with a signing subkey, which gpg signs with; and the
    subkey's fingerprint, among the placeholders as {subkey}."""
    key = Key(p.scratch / name, name)
    gpg(
        key,
        f"--faked-system-time={faults.KEYS_MADE}!",
        "--quick-add-key",
        key.fingerprint,
        "ed25519",
        "sign",
        expires,
    )
    with environment(GNUPGHOME=key.home):
        listing = subprocess.run(
            ["gpg", "--batch", "--with-colons", "--list-keys", key.fingerprint],
            check=True,
            capture_output=True,
            text=True,
        ).stdout
    p.values["subkey"] = [
        line.split(":")[9] for line in listing.splitlines() if line.startswith("fpr:")
    ][-1]
    return key


def subkey_signed(p):
    key = with_subkey(p, "subkey")
    signed_by(p, key)
    key.close()


def subkey_pinned(p):
    """The signature by a subkey, pinned by its primary key's fingerprint, which an
    announcement gives, in lower case and in groups of four."""
    subkey_signed(p)
    p.fingerprint = " ".join(re.findall("....", p.values["key"].lower()))


def subkey_itself_pinned(p):
    subkey_signed(p)
    p.fingerprint = p.values["subkey"]


def revoked_subkey(p):
    key = with_subkey(p, "revoked-subkey")
    signed_by(p, key)
    gpg(key, "--edit-key", key.fingerprint, commands="key 1\nrevkey\ny\n0\n\ny\nsave\n")
    key.close()


def revoked_primary(p):
    key = with_subkey(p, "revoked-primary")
    signed_by(p, key)
    key.revoke()
    key.close()


def expired_subkey(p):
    key = with_subkey(p, "expired-subkey", expires="1d")
    signed_by(p, key, seconds=NOON)
    key.close()


def expired_before(p):
    """A key whose expiry, set after it signed, precedes the signature."""
    key = Key(p.scratch / "late", "late")
    signed_by(p, key, seconds=NOON + 3 * 86400)
    gpg(key, f"--faked-system-time={NOON}!", "--quick-set-expire", key.fingerprint, "1d")
    key.close()


def signature_expired(p):
    signed_by(p, p.key, "--default-sig-expire=1d", seconds=NOON)


class Signers:
    """The keys of gpg's algorithms other than the release's, each made once for the test
    class, as RSA keys are slow to make, when a case first signs with it: in <folder>, which
    the class sets."""

    def __init__(self):
        self.folder = None
        self.keys = {}

    def __call__(self, kind):
        if kind not in self.keys:
            self.keys[kind] = Key(self.folder / kind, kind, kind=kind)
        return self.keys[kind]

    def close(self):
        for key in self.keys.values():
            key.close()
        self.keys.clear()


SIGNERS = Signers()


def weak(kind, *options):
    """A plant: SHA256SUMS signed anew by the key of gpg's algorithm <kind>, with <options>."""

    def plant(p):
        signed_by(p, SIGNERS(kind), *options)

    return plant


def text_mode(p):
    signed_by(p, p.key, "--textmode")


def two_signatures(p):
    """The release's signature, and the same again."""
    once = signature.dearmored(p.path(signature.NAME).read_bytes())
    p.write(signature.NAME, once + once)


def other_key_pinned(p):
    """A keyring of two keys, the release's and another, which signs; the release's pinned."""
    other = Key(p.scratch / "other", "other")
    signed_by(p, other)
    other.close()
    p.keyring = p.scratch / "keyrings.gpg"
    p.keyring.write_bytes(p.key.keyring.read_bytes() + other.keyring.read_bytes())
    p.fingerprint = p.values["pinned"] = p.key.fingerprint


def pinned(fingerprint):
    def plant(p):
        p.fingerprint = fingerprint

    return plant


def no_keyring(p):
    """No --keyring, and the repository has no KEYS."""
    p.keyring = None


def meant_unsigned(p):
    p.keyring = None
    p.unsigned = True


def unsigned_with_keyring(p):
    p.unsigned = True


CASES = [
    # gpgv exits 0, with VALIDSIG, for a good signature by a key or subkey that has expired
    # or been revoked, by a weak key, of a weak digest or of another class: verify's policy
    # fails each.
    Case(
        name="signed by a key that has expired since",
        parts=SIGNATURE,
        plant=expired_key,
        messages=(
            "SHA256SUMS.asc is signed by the key {key}: the key expired on 2000-01-02 00:00:00"
            " UTC, after it signed on 2000-01-01 12:00:00 UTC",
        ),
    ),
    Case(
        name="signed by a key that had expired",
        parts=SIGNATURE,
        plant=expired_before,
        messages=(
            "SHA256SUMS.asc is signed by the key {key}: the key expired on 2000-01-02 12:00:00"
            " UTC, before it signed on 2000-01-04 12:00:00 UTC",
        ),
    ),
    Case(
        name="signed by a key that has been revoked",
        parts=SIGNATURE,
        plant=revoked_key,
        messages=("SHA256SUMS.asc is signed by the key {key}: the key has been revoked",),
    ),
    Case(
        name="signed by a subkey, named by its primary key, which is pinned",
        parts=SIGNATURE,
        plant=subkey_pinned,
        messages=(),
    ),
    Case(
        name="signed by a subkey, whose own fingerprint is pinned",
        parts=SIGNATURE,
        plant=subkey_itself_pinned,
        messages=(
            "SHA256SUMS.asc is signed by the key {key}, not by {subkey}, the key that"
            " --fingerprint pins",
        ),
    ),
    Case(
        name="signed by a subkey that has been revoked",
        parts=SIGNATURE,
        plant=revoked_subkey,
        messages=(
            "SHA256SUMS.asc is signed by the subkey {subkey} of the key {key}: the subkey has"
            " been revoked",
        ),
    ),
    Case(
        name="signed by a subkey whose primary key has been revoked",
        parts=SIGNATURE,
        plant=revoked_primary,
        messages=(
            "SHA256SUMS.asc is signed by the subkey {subkey} of the key {key}: the key has been"
            " revoked",
        ),
    ),
    Case(
        name="signed by a subkey that has expired since",
        parts=SIGNATURE,
        plant=expired_subkey,
        messages=(
            "SHA256SUMS.asc is signed by the subkey {subkey} of the key {key}: the subkey"
            " expired on 2000-01-02 00:00:00 UTC, after it signed on 2000-01-01 12:00:00 UTC",
        ),
    ),
    Case(
        name="a signature that has expired",
        parts=SIGNATURE,
        plant=signature_expired,
        messages=(
            "SHA256SUMS.asc is signed by the key {key}, in a signature that expired on"
            " 2000-01-02 12:00:00 UTC",
        ),
    ),
    Case(
        name="signed by an RSA key of 1024 bits",
        parts=SIGNATURE,
        plant=weak("rsa1024"),
        messages=(
            "SHA256SUMS.asc is signed by the key {key}: the key is an RSA key of 1024 bits,"
            " which verify refuses: it takes RSA keys of 2048 bits or more, ECDSA and EdDSA"
            " keys",
        ),
    ),
    # gpg signs with DSA of 1024 bits through a digest of 160, SHA-1's.
    Case(
        name="signed by a DSA key",
        parts=SIGNATURE,
        plant=weak("dsa1024"),
        messages=(
            "SHA256SUMS.asc is signed by the key {key}: the key is a DSA key of 1024 bits, which"
            " verify refuses: it takes RSA keys of 2048 bits or more, ECDSA and EdDSA keys",
            "SHA256SUMS.asc is made with SHA-1" + WEAK_DIGEST,
        ),
    ),
    Case(
        name="signed with SHA-1",
        parts=SIGNATURE,
        plant=weak("rsa2048", "--digest-algo=SHA1"),
        messages=("SHA256SUMS.asc is made with SHA-1" + WEAK_DIGEST,),
    ),
    Case(
        name="signed with RIPEMD-160",
        parts=SIGNATURE,
        plant=weak("rsa2048", "--digest-algo=RIPEMD160"),
        messages=("SHA256SUMS.asc is made with RIPEMD-160" + WEAK_DIGEST,),
    ),
    Case(
        name="signed by an RSA key of 2048 bits",
        parts=SIGNATURE,
        plant=weak("rsa2048"),
        messages=(),
    ),
    Case(
        name="a text document's signature",
        parts=SIGNATURE,
        plant=text_mode,
        messages=(
            "SHA256SUMS.asc is a signature of class 01, a text document's, not of class 00, a"
            " binary document's, as the release makes it",
        ),
    ),
    Case(
        name="two signatures",
        parts=SIGNATURE,
        plant=two_signatures,
        messages=("SHA256SUMS.asc holds 2 signatures, where the release makes one",),
    ),
    Case(
        name="signed by another key of the keyring than the pinned one",
        parts=SIGNATURE,
        plant=other_key_pinned,
        messages=(
            "SHA256SUMS.asc is signed by the key {key}, not by {pinned}, the key that"
            " --fingerprint pins",
        ),
    ),
    Case(
        name="a pinned fingerprint that is none",
        parts=SIGNATURE,
        plant=pinned("A4004DCE10DA0BEC"),
        messages=(
            "--fingerprint A4004DCE10DA0BEC is no key's fingerprint: 40 hexadecimal digits (64"
            " of a v6 key), as gpg --fingerprint prints them, spaces aside",
        ),
    ),
    Case(
        name="no keyring, and no KEYS",
        parts=SIGNATURE,
        plant=no_keyring,
        messages=(
            "checked no signature: no --keyring names the release's public key, and the"
            " repository has no KEYS (SHA256SUMS.asc is there), so the release is unverified"
            " (--unsigned, where it is meant to be unsigned)",
        ),
    ),
    Case(
        name="no keyring, and meant to be unsigned",
        parts=(*SIGNATURE, *LISTING),
        plant=meant_unsigned,
        messages=(),
    ),
    Case(
        name="unsigned, with a keyring",
        parts=SIGNATURE,
        plant=unsigned_with_keyring,
        messages=(
            "--unsigned checks no signature, but --keyring or --fingerprint names a key to"
            " check it with: give the one or the other",
        ),
    ),
]


class Signature(unittest.TestCase):
    """The key is made once for the class, in a GNUPGHOME of its own; each test has a dist/ of
    its own."""

    @classmethod
    def setUpClass(cls):
        cls.home = Path(tempfile.mkdtemp(prefix="reports-signature-"))
        (cls.home / "gnupg").mkdir(mode=0o700)
        cls.environment = os.environ.get("GNUPGHOME")
        os.environ["GNUPGHOME"] = str(cls.home / "gnupg")
        cls.key = make_key("release")
        cls.keyring = cls.home / "keyring.gpg"
        signature.public_key(cls.key, cls.keyring)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["gpgconf", "--kill", "gpg-agent"], check=False)
        if cls.environment is None:
            del os.environ["GNUPGHOME"]
        else:
            os.environ["GNUPGHOME"] = cls.environment
        shutil.rmtree(cls.home)

    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(dir=self.home))
        self.dist = self.scratch / "dist"
        self.dist.mkdir()
        (self.dist / "program").write_text("the program\n")
        (self.dist / "SHA256SUMS").write_text(f"{'0' * 64}  program\n")

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def checked(self, keyring=None, pinned=None):
        return signature.check(self.dist, keyring or self.keyring, self.scratch, pinned=pinned)

    def test_good_and_the_same_every_time(self):
        signature.sign(self.dist / "SHA256SUMS", self.key, SIGNED_AT)
        first = (self.dist / signature.NAME).read_bytes()
        self.assertEqual(self.checked(), signature.Checked(key=self.key))
        signature.sign(self.dist / "SHA256SUMS", self.key, SIGNED_AT)
        self.assertEqual((self.dist / signature.NAME).read_bytes(), first)

    def test_armoured_keys_file(self):
        keys = self.scratch / "KEYS"
        keys.write_bytes(
            subprocess.run(
                ["gpg", "--batch", "--armor", "--export", self.key], check=True, capture_output=True
            ).stdout
        )
        signature.sign(self.dist / "SHA256SUMS", self.key, SIGNED_AT)
        self.assertEqual(self.checked(keys), signature.Checked(key=self.key))

    def test_tampered_sums(self):
        signature.sign(self.dist / "SHA256SUMS", self.key, SIGNED_AT)
        with open(self.dist / "SHA256SUMS", "a", encoding="utf-8") as sums:
            sums.write(f"{'1' * 64}  other\n")
        self.assertIn("is a bad signature of SHA256SUMS by the key", self.checked().faults[0])

    def test_changed_file_with_its_sum_rewritten(self):
        signature.sign(self.dist / "SHA256SUMS", self.key, SIGNED_AT)
        (self.dist / "program").write_text("the program, with --audit\n")
        (self.dist / "SHA256SUMS").write_text(f"{'2' * 64}  program\n")
        self.assertIn("is a bad signature of SHA256SUMS by the key", self.checked().faults[0])

    def test_another_key(self):
        other = make_key("other")
        signature.sign(self.dist / "SHA256SUMS", other, SIGNED_AT)
        (fault,) = self.checked().faults
        self.assertEqual(
            fault,
            f"{signature.NAME} is signed by the key {other[-16:]}, which {self.keyring} lacks"
            " (a key that has left KEYS signs no release any more: RELEASING.md)",
        )

    def test_missing(self):
        self.assertIn(f"dist/ has no {signature.NAME}", self.checked().faults[0])

    def test_subkey_named_by_its_primary_key(self):
        """A subkey signs where the key has one: the signature is the primary key's, which
        KEYS and the announcement give, and names the subkey too."""
        other = make_key("subkeys")
        subprocess.run(
            [
                "gpg",
                "--batch",
                f"--faked-system-time={KEYS_MADE}!",
                "--passphrase=",
                "--quick-add-key",
                other,
                "ed25519",
                "sign",
            ],
            check=True,
            capture_output=True,
        )
        listing = subprocess.run(
            ["gpg", "--batch", "--with-colons", "--list-keys", other],
            check=True,
            capture_output=True,
            text=True,
        ).stdout
        fingerprints = [line.split(":")[9] for line in listing.splitlines() if "fpr:" in line]
        keyring = self.scratch / "subkeys.gpg"
        signature.public_key(other, keyring)
        signature.sign(self.dist / "SHA256SUMS", other, SIGNED_AT)
        self.assertEqual(
            self.checked(keyring), signature.Checked(key=other, subkey=fingerprints[-1])
        )
        self.assertEqual(
            self.checked(keyring, pinned=other.lower()),
            signature.Checked(key=other, subkey=fingerprints[-1]),
        )

    def test_key_newer_than_the_commit(self):
        """A key made after the commit, as one that signs an earlier release again, signs at
        the time it was made; a key made before it, at the commit's."""
        made = signature.seconds(KEYS_MADE)
        older = SIGNED_AT - 2 * 86400
        self.assertEqual(signature.signing_time(self.key, older), made)
        self.assertEqual(signature.signing_time(self.key, SIGNED_AT), SIGNED_AT)
        signature.sign(self.dist / "SHA256SUMS", self.key, signature.signing_time(self.key, older))
        self.assertEqual(self.checked(), signature.Checked(key=self.key))
        with self.assertRaisesRegex(Stop, "was created 1 day in the future"):
            signature.sign(self.dist / "SHA256SUMS", self.key, older)

    def test_clear_signed_text_as_it_was(self):
        """A clear-signed text, dash-escaped where a line begins with a dash, is the text as
        it was before it was signed, and its signature is held to the same policy."""
        text = "Format: 3.0 (quilt)\n-- a line that begins with a dash\n\nFiles:\n x 1 y\n"
        path = self.dist / "reports_1-1.dsc"
        path.write_text(text)
        signature.clearsign(path, self.key, SIGNED_AT)
        self.assertNotEqual(path.read_text(), text)
        self.assertEqual(signature.unsigned_text(path.read_text()), text)
        check = signature.check_file(path, self.keyring, self.scratch, kind=signature.TEXT)
        self.assertEqual(check, signature.Checked(key=self.key))
        path.write_text(path.read_text().replace("x 1 y", "x 2 y"))
        (fault,) = signature.check_file(
            path, self.keyring, self.scratch, kind=signature.TEXT
        ).faults
        self.assertIn("reports_1-1.dsc is a bad signature of its text by the key", fault)


if __name__ == "__main__":
    unittest.main()
