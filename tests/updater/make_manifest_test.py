#!/usr/bin/env python3
"""make-manifest on a small release directory: every regular file, "/" separators, lowercase
MD5, sorted by path, update.json itself left out, symbolic links not followed.

  make_manifest_test.py <make-manifest>"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = None


class MakeManifestTest(unittest.TestCase):
    def test_lists_every_file_sorted_with_its_digest(self):
        with tempfile.TemporaryDirectory() as root, tempfile.TemporaryDirectory() as elsewhere:
            files = {"Updater": b"\x7fELF", "AshenVigil": b"game", "Sounds/Music/intro.wav": b"m" * 70000,
                     "Sounds/a.wav": b"", "Sounds/B.wav": b"b", ".hidden": b"h", "update.json": b"old"}
            for rel, data in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "wb") as f:
                    f.write(data)
            with open(os.path.join(elsewhere, "secret"), "w") as f:
                f.write("not part of the release")
            os.symlink(os.path.join(elsewhere, "secret"), os.path.join(root, "link"))
            os.symlink(elsewhere, os.path.join(root, "linkdir"))

            subprocess.run([TOOL, root, "1.006"], check=True, stdout=subprocess.DEVNULL)
            with open(os.path.join(root, "update.json")) as f:
                manifest = json.load(f)

            expected = sorted((rel, hashlib.md5(data).hexdigest())
                              for rel, data in files.items() if rel != "update.json")
            self.assertEqual(manifest["version"], "1.006")
            self.assertEqual([(e["path"], e["md5"]) for e in manifest["files"]], expected)
            self.assertEqual([e["path"] for e in manifest["files"]][:3], [".hidden", "AshenVigil", "Sounds/B.wav"])

    def test_refuses_a_missing_directory(self):
        result = subprocess.run([TOOL, "/nonexistent/release", "1.0"], capture_output=True)
        self.assertNotEqual(result.returncode, 0)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
