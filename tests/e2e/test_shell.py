"""The client's window, its closing and the identity file, on the real program."""

import os
import re
import unittest

from harness import Session

GAME_DIR = os.environ["ASHENVIGIL_GAME_DIR"]
TITLE = "AshenVigil 1.005"
UUID = re.compile(rb"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")


class ShellTest(unittest.TestCase):
    def run_once(self, s):
        """Starts the client, checks its window, closes it; returns the exit code."""
        p = s.start("AshenVigil")
        w = s.wait_window(TITLE, timeout=30)
        self.assertIsNotNone(w, "window %r never appeared; stderr: %s" % (TITLE, p.stderr()))
        self.assertEqual(s.window_size(w), (800, 600))
        s.close_window(w)
        return p.wait(timeout=20)

    def test_window_close_and_identity_kept_across_runs(self):
        with Session(game_dir=GAME_DIR) as s:
            self.assertEqual(self.run_once(s), 0)
            first = s.read("identity.dat")
            name, ident = first.split(b"\n")
            self.assertEqual(name, b"Survivant")
            self.assertRegex(ident, UUID)
            self.assertEqual(len(ident), 36)

            self.assertEqual(self.run_once(s), 0)
            self.assertEqual(s.read("identity.dat"), first)

    def test_no_display_is_a_clear_error(self):
        with Session(game_dir=GAME_DIR) as s:
            p = s.start("AshenVigil", env={"DISPLAY": ":99999"})
            self.assertEqual(p.wait(timeout=30), 1)
            self.assertIn("fenêtre", p.stderr())


if __name__ == "__main__":
    unittest.main()
