"""The intro, the main menu and the options on the real client, heard through the speech log."""

import os
import signal
import time
import unittest

from harness import Session

GAME_DIR = os.environ["ASHENVIGIL_GAME_DIR"]
TITLE = "AshenVigil 1.005"
LINE1 = "Bienvenue sur Ashen Vigil !"
LINE2 = "Pour survivre : écoutez, tirez, et courrez."
MENU = "Menu principal."


class MenuTest(unittest.TestCase):
    def open_client(self, s):
        p = s.start("AshenVigil")
        w = s.wait_window(TITLE, timeout=30)
        self.assertIsNotNone(w, "no window; stderr: %s" % p.stderr())
        s.focus(w)
        return p, w

    def wait_menu(self, s, after=0):
        self.assertTrue(s.wait_speech(MENU, timeout=60, after=after), "heard: %r" % s.speech())
        # Keys wait 200 ms after the hand-over, so that the key which ended the intro cannot act.
        time.sleep(0.5)

    def test_intro_lines_then_menu_and_quitter_ends_with_zero(self):
        with Session(game_dir=GAME_DIR) as s:
            p, _ = self.open_client(s)
            self.wait_menu(s)
            heard = s.speech()
            self.assertEqual(heard[:3], [LINE1, LINE2, MENU])
            s.keys(["Down", "Down"], after=0.3)
            self.assertTrue(s.wait_speech("Quitter", timeout=10), s.speech())
            self.assertEqual(s.speech()[3:5], ["Options", "Quitter"])
            s.key("Return")
            self.assertEqual(p.wait(timeout=20), 0)

    def test_enter_during_the_intro_hands_over_once(self):
        with Session(game_dir=GAME_DIR) as s:
            p, w = self.open_client(s)
            s.key("Return")
            self.wait_menu(s)
            # Long enough for any intro step still due to have happened.
            time.sleep(9)
            heard = s.speech()
            self.assertEqual(heard.count(MENU), 1, heard)
            self.assertEqual(heard[-1], MENU, "no intro line after the hand-over: %r" % heard)
            p.stop()

    def test_name_change_is_written_and_kept_after_a_restart(self):
        with Session(game_dir=GAME_DIR) as s:
            p, w = self.open_client(s)
            self.wait_menu(s)
            ident = s.read("identity.dat").split(b"\n")[1]
            s.key("Down", after=0.3)
            n = s.speech_count()
            s.key("Return", after=0.3)
            self.assertTrue(s.wait_speech("Options.", timeout=10, after=n), s.speech())
            n = s.speech_count()
            s.key("Return", after=0.3)
            self.assertTrue(s.wait_speech("Nouveau pseudo.", timeout=10, after=n), s.speech())
            s.type_text("Zoé")
            self.assertTrue(s.wait_speech("é", timeout=10, after=n), s.speech())
            n = s.speech_count()
            s.key("Return", after=0.3)
            self.assertTrue(s.wait_speech("Pseudo OK.", timeout=10, after=n), s.speech())
            # Written when confirmed, not at exit: the client is killed, not closed.
            p.stop(signal.SIGKILL)
            self.assertEqual(s.read("identity.dat"), "Zoé\n".encode() + ident)

            n = s.speech_count()
            p, w = self.open_client(s)
            self.wait_menu(s, after=n)
            p.stop(signal.SIGKILL)
            self.assertEqual(s.read("identity.dat"), "Zoé\n".encode() + ident)


if __name__ == "__main__":
    unittest.main()
