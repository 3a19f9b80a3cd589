# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""The signature's faults, each named: python3 -m unittest discover -s tools/release

Each test makes its throw-away keys in a GNUPGHOME of its own, which leaves with it."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import signature
from common import Stop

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


class Signature(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="reports-signature-"))
        home = self.scratch / "gnupg"
        home.mkdir(mode=0o700)
        self.environment = os.environ.get("GNUPGHOME")
        os.environ["GNUPGHOME"] = str(home)
        self.dist = self.scratch / "dist"
        self.dist.mkdir()
        (self.dist / "program").write_text("the program\n")
        (self.dist / "SHA256SUMS").write_text(f"{'0' * 64}  program\n")
        self.key = make_key("release")
        self.keyring = self.scratch / "keyring.gpg"
        signature.public_key(self.key, self.keyring)

    def tearDown(self):
        subprocess.run(["gpgconf", "--kill", "gpg-agent"], check=False)
        if self.environment is None:
            del os.environ["GNUPGHOME"]
        else:
            os.environ["GNUPGHOME"] = self.environment
        shutil.rmtree(self.scratch)

    def checked(self, keyring=None):
        return signature.check(self.dist, keyring or self.keyring, self.scratch)

    def test_good_and_the_same_every_time(self):
        signature.sign(self.dist / "SHA256SUMS", self.key, SIGNED_AT)
        first = (self.dist / signature.NAME).read_bytes()
        self.assertEqual(self.checked(), ("", self.key))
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
        self.assertEqual(self.checked(keys), ("", self.key))

    def test_tampered_sums(self):
        signature.sign(self.dist / "SHA256SUMS", self.key, SIGNED_AT)
        with open(self.dist / "SHA256SUMS", "a", encoding="utf-8") as sums:
            sums.write(f"{'1' * 64}  other\n")
        self.assertIn("is a bad signature of SHA256SUMS by the key", self.checked()[0])

    def test_changed_file_with_its_sum_rewritten(self):
        signature.sign(self.dist / "SHA256SUMS", self.key, SIGNED_AT)
        (self.dist / "program").write_text("the program, with --audit\n")
        (self.dist / "SHA256SUMS").write_text(f"{'2' * 64}  program\n")
        self.assertIn("is a bad signature of SHA256SUMS by the key", self.checked()[0])

    def test_another_key(self):
        other = make_key("other")
        signature.sign(self.dist / "SHA256SUMS", other, SIGNED_AT)
        fault, _ = self.checked()
        self.assertEqual(
            fault,
            f"{signature.NAME} is signed by the key {other[-16:]}, which" f" {self.keyring} lacks",
        )

    def test_missing(self):
        self.assertIn(f"dist/ has no {signature.NAME}", self.checked()[0])

    def test_key_newer_than_the_commit(self):
        with self.assertRaisesRegex(Stop, "made before the commit's time"):
            signature.sign(self.dist / "SHA256SUMS", self.key, SIGNED_AT - 2 * 86400)


if __name__ == "__main__":
    unittest.main()
