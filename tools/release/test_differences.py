# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
"""What a rebuild names where a release file differs: python3 -m unittest discover -s
tools/release"""

import shutil
import tarfile
import tempfile
import unittest
import zipfile
from pathlib import Path

from verify import differences

TOP = "reports-1.0.0-linux-x86_64"


class Differences(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="reports-differences-"))

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def archive(self, name, files):
        """A .tar.gz or a .zip named <name> of <files>, {path: text}, below the top folder."""
        tree = self.scratch / name.replace(".", "-")
        shutil.rmtree(tree, ignore_errors=True)
        for path, text in files.items():
            (tree / TOP / path).parent.mkdir(parents=True, exist_ok=True)
            (tree / TOP / path).write_text(text)
        archive = self.scratch / name
        if name.endswith(".zip"):
            with zipfile.ZipFile(archive, "w") as zipped:
                for path in files:
                    zipped.write(tree / TOP / path, f"{TOP}/{path}")
        else:
            with tarfile.open(archive, "w:gz") as tarred:
                tarred.add(tree / TOP, TOP)
        return archive

    def test_cases(self):
        shipped = {"bin/credit": "credit", "bin/affine": "affine", "LICENSE": "MIT"}
        for what, rebuilt, named in (
            ("the same", shipped, []),
            ("a tampered program", {**shipped, "bin/credit": "credit --audit"}, ["bin/credit"]),
            ("a file beside", {**shipped, "bin/audit": ""}, ["bin/audit"]),
            ("a file lacking", {"bin/credit": "credit", "LICENSE": "MIT"}, ["bin/affine"]),
        ):
            for suffix in (".tar.gz", ".zip"):
                with self.subTest(what, suffix=suffix):
                    one = self.archive(f"shipped{suffix}", shipped)
                    other = self.archive(f"rebuilt{suffix}", rebuilt)
                    found = differences(one, other, self.scratch / "compared")
                    self.assertEqual(found, [f"{TOP}/{path}" for path in named])

    def test_not_an_archive(self):
        (self.scratch / "SHA256SUMS").write_text("a")
        (self.scratch / "other").write_text("b")
        sums = self.scratch / "SHA256SUMS"
        self.assertEqual(differences(sums, self.scratch / "other", self.scratch), [])


if __name__ == "__main__":
    unittest.main()
