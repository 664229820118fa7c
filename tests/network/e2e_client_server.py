"""The real client against the real AshenVigilServer on the main port: login into the lobby, a ping
answered and spoken, leaving the lobby and logging in again, and the server going away."""

import os
import re
import signal
import time
import unittest

from harness import Session

GAME_DIR = os.environ["ASHENVIGIL_GAME_DIR"]
SERVER = os.environ["ASHENVIGIL_SERVER_BIN"]
TITLE = "AshenVigil 1.005"


def wait_until(predicate, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return False


class ClientServerTest(unittest.TestCase):
    def start_server(self, s):
        """The server on the fixed ports; another run on this machine may hold them for a while."""
        deadline = time.time() + 180
        while True:
            server = s.start(SERVER, args=["--bind", "127.0.0.1", "--db", os.path.join(s.tmp, "players.db")],
                             cwd=s.tmp)
            wait_until(lambda: "listening" in server.stdout() or not server.running(), 20)
            if "listening" in server.stdout():
                return server
            self.assertIn("cannot listen", server.stderr())
            self.assertLess(time.time(), deadline, "the main port stayed busy")
            time.sleep(2)

    def test_login_ping_relogin_and_lost_server(self):
        with Session(game_dir=GAME_DIR) as s:
            server = self.start_server(s)

            client = s.start("AshenVigil", env={"ASHENVIGIL_HOST": "127.0.0.1"})
            w = s.wait_window(TITLE, timeout=30)
            self.assertIsNotNone(w, client.stderr())
            s.focus(w)

            s.key("Return")  # past the intro
            self.assertTrue(s.wait_speech("Menu principal.", timeout=15), s.speech())

            def log_in():
                mark = s.speech_count()
                s.key("Return", after=0.3)  # "Connexion au serveur"
                s.key("Return", after=0.3)  # "Serveur Principal"
                self.assertTrue(s.wait_speech("Map d'attente.", timeout=10, after=mark), s.speech())

            log_in()

            mark = s.speech_count()
            s.key("F2")
            pong = re.compile(r"^\d+ millisecondes$")
            self.assertTrue(wait_until(lambda: any(pong.match(l) for l in s.speech()[mark:]), 10), s.speech())

            # Leave for the main menu (closes the connection), then choose the server again.
            mark = s.speech_count()
            s.key("Escape", after=0.3)
            s.key("Up", after=0.3)
            s.key("Return", after=0.3)
            self.assertTrue(s.wait_speech("Menu principal.", timeout=10, after=mark), s.speech())
            log_in()

            mark = s.speech_count()
            server.stop(signal.SIGTERM, timeout=20)
            self.assertTrue(s.wait_speech("Serveur deconnecte.", timeout=15, after=mark), s.speech())
            time.sleep(1.0)
            self.assertEqual(s.speech()[mark:].count("Serveur deconnecte."), 1)
            self.assertTrue(client.running(), "the client stays where it is")

            s.close_window(w)
            self.assertEqual(client.wait(timeout=30), 0, "client still running; stderr: %s" % client.stderr())


if __name__ == "__main__":
    unittest.main()
