"""A whole visit on the real client against the real AshenVigilServer: log in, form a team in the
lobby, start the game, leave it, leave the lobby. Heard through the speech log."""

import os
import signal
import subprocess
import time
import unittest

from harness import Session

GAME_DIR = os.environ["ASHENVIGIL_GAME_DIR"]
SERVER = os.environ["ASHENVIGIL_SERVER_BIN"]
TITLE = "AshenVigil 1.005"
TEST_PASSWORD = "e2e-Mot-de-passe"


class ServerVisitTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(game_dir=GAME_DIR).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        s = self.session
        self.server_log = os.path.join(s.tmp, "server.log")
        self.start_server(os.path.join(s.tmp, "players.db"))
        self.client = s.start("AshenVigil", env={"ASHENVIGIL_HOST": "127.0.0.1"})
        w = s.wait_window(TITLE, timeout=30)
        self.assertIsNotNone(w, self.client.stderr())
        s.focus(w)
        self.hear("Menu principal.", timeout=60)

    def start_server(self, db):
        """Starts the server on the fixed game ports, waiting for them while another run holds them."""
        env = dict(os.environ, ASHENVIGIL_TEST_PASSWORD=TEST_PASSWORD)
        deadline = time.time() + 180
        while True:
            with open(self.server_log, "wb") as log:
                self.server = subprocess.Popen([SERVER, "--db", db, "--seed", "7"], stdout=log,
                                               stderr=subprocess.STDOUT, env=env, start_new_session=True)
            while self.server.poll() is None and b"listening" not in self.read_log():
                time.sleep(0.05)
            if self.server.poll() is None:
                self.addCleanup(self.stop_server)
                return
            self.assertLess(time.time(), deadline, self.read_log())
            time.sleep(1)

    def read_log(self):
        with open(self.server_log, "rb") as f:
            return f.read()

    def stop_server(self):
        if self.server.poll() is None:
            self.server.send_signal(signal.SIGTERM)
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def hear(self, sentence, timeout=15, after=None):
        s = self.session
        ok = s.wait_speech(sentence, timeout=timeout, after=self.mark if after is None else after)
        self.assertTrue(ok, "never heard %r; heard %r" % (sentence, s.speech()))
        self.mark = s.speech_count()
        time.sleep(0.3)  # the next key comes after the 200 ms action gate

    mark = 0

    def press(self, key, *then):
        """Holds `key`, then waits for each sentence, all heard after the press."""
        start = self.session.speech_count()
        self.session.key(key, after=0.3)
        for sentence in then:
            self.hear(sentence, after=start)

    def test_login_team_game_and_back(self):
        s = self.session
        self.press("Return", "Sélection du serveur. Serveur Principal")
        self.press("Return", "Connexion au serveur principal...", "Map d'attente.")

        # The group menu opens on the origin, where the server places a new arrival.
        self.press("Return", "Menu de groupe : Créer une équipe")
        self.press("Return", "Nom de l'équipe ?")
        self.mark = s.speech_count()
        s.type_text("Les Zoé")
        self.hear("é")
        self.press("Return", "Création de l'équipe Les Zoé", "Equipe rejointe : Les Zoé")
        self.press("Down", "Lancer la partie")
        self.press("Return", "Partie lancée. Bonne chance.")
        # The server opens the first round a few seconds into the game.
        self.hear("Round 1", timeout=20)

        self.press("Escape", "Quitter la partie ? Non")
        self.press("Down", "Oui")
        self.press("Return", "Map d'attente.")

        # Back in the lobby the team menu is open again, as it was when the game started.
        self.press("Up", "Chef : Survivant")

        self.press("Escape", "Fermé")
        self.press("Escape", "Retourner au menu principal ? Non")
        self.press("Up", "Oui")
        self.press("Return", "Menu principal.")
        self.assertIsNone(self.client.wait(timeout=0.5), "the client stays in its menu")

    def test_test_server_asks_for_the_password_and_never_speaks_it(self):
        s = self.session
        self.press("Return", "Sélection du serveur. Serveur Principal")
        self.press("Down", "Serveur de Test")
        self.press("Return", "Mot de passe requis pour le serveur de test. Tapez le mot de passe puis Entrée.")
        s.type_text(TEST_PASSWORD)
        time.sleep(0.5)
        self.press("Return", "Connexion au serveur de test.", "Map d'attente.")
        for line in s.speech():
            self.assertNotIn("Mot-de", line)
            self.assertNotIn("e2e", line)


if __name__ == "__main__":
    unittest.main()
