#!/usr/bin/env python3
"""End-to-end tests of the real Updater and of the game's start-up check: under Xvfb, against
server.py, in a temporary game directory whose other program is a stub that records that it
was started.

  e2e_updater.py --updater PATH --client PATH --server PATH [unittest arguments]"""
import argparse
import ctypes
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None

MANIFEST_ERROR = ("Impossible de verifier les mises a jour.\n"
                  "Verifiez votre connexion Internet puis reessayez.")
FILE_ERROR = ("Une erreur est survenue pendant la mise a jour.\n"
              "Veuillez reessayer. Si le probleme persiste, contactez le support.")
STRUCTURE_ERROR = "Erreur interne: structure du manifeste invalide."
PARSE_ERROR = "Erreur interne: manifeste de mise a jour invalide."

STUB = "#!/bin/sh\necho started >> started.txt\n"


def md5(data):
    return hashlib.md5(data).hexdigest()


class Xvfb:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp",
                                      "-screen", "0", "1024x768x24"],
                                     pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            self.display = ":" + f.readline().strip()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def send_close_request(display, window):
    """Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW)."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(display.encode())
    assert dpy, "cannot open " + display
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window)
    event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def find_window(display, title, proc, seconds=90):
    """The id of a visible window with exactly this title, or None once proc has ended."""
    env = dict(os.environ, DISPLAY=display)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and proc.poll() is None:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                               env=env, capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    return None


class Server:
    def __init__(self, root, state, faults=(), untrusted=False):
        self.log = os.path.join(state, "requests-%d.log" % time.monotonic_ns())
        cmd = [sys.executable, ARGS.server, "--root", root, "--state", state, "--log", self.log]
        for fault in faults:
            cmd += ["--fault", fault]
        if untrusted:
            cmd.append("--untrusted")
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
        ready, port, ca = self.proc.stdout.readline().split()
        assert ready == "READY"
        self.url = "https://localhost:%s/updates/" % port
        self.ca = ca

    def requests(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().split()

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()


class UpdaterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="updater-e2e-")
        self.root = os.path.join(self.tmp, "release")
        self.game = os.path.join(self.tmp, "game")
        self.state = os.path.join(tempfile.gettempdir(), "ashenvigil-updater-e2e-certs")
        os.makedirs(self.root)
        os.makedirs(self.game)
        self.write(self.game, "AshenVigil", STUB)
        os.chmod(os.path.join(self.game, "AshenVigil"), 0o755)
        self.server = None

    def tearDown(self):
        if self.server:
            self.server.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    @staticmethod
    def write(base, rel, content):
        path = os.path.join(base, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)

    @staticmethod
    def read(base, rel):
        with open(os.path.join(base, rel), "rb") as f:
            return f.read()

    def release(self, files, manifest=None):
        """Writes the release files and its update.json (from the files unless given)."""
        for rel, content in files.items():
            self.write(self.root, rel, content)
        if manifest is None:
            manifest = {"version": "1.006", "files": [
                {"path": rel, "md5": md5(content.encode() if isinstance(content, str) else content)}
                for rel, content in files.items()]}
        self.write(self.root, "update.json", json.dumps(manifest))

    def snapshot(self):
        found = {}
        for dirpath, _, names in os.walk(self.game):
            for name in names:
                path = os.path.join(dirpath, name)
                found[os.path.relpath(path, self.game)] = self.read(self.game, path)
        return found

    def run_updater(self, args=(), url=None, ca=None, expect_dialog=None):
        """Runs the Updater; when a dialog is expected, checks it appears and closes it with
        Return. Returns (exit code, stderr)."""
        env = dict(os.environ, DISPLAY=self.xvfb.display, NO_AT_BRIDGE="1",
                   ASHENVIGIL_UPDATE_URL=url or self.server.url,
                   ASHENVIGIL_CA_FILE=ca or (self.server.ca if self.server else ""))
        err_path = os.path.join(self.tmp, "stderr.txt")
        with open(err_path, "w") as err:
            proc = subprocess.Popen([ARGS.updater, *args], cwd=self.game, env=env, stderr=err)
        try:
            if expect_dialog is not None:
                window = self.wait_for_dialog(proc, env)
                self.assertIsNotNone(window, "no error dialog appeared")
                subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=False)
                subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
            code = proc.wait(timeout=90)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        with open(err_path) as f:
            stderr = f.read()
        if expect_dialog is not None:
            self.assertIn("Ashen Vigil: " + expect_dialog + "\n", stderr)
        # The stub runs detached; give it a moment to leave its mark.
        time.sleep(0.3)
        return code, stderr

    def wait_for_dialog(self, proc, env):
        return find_window(env["DISPLAY"], "Ashen Vigil", proc)

    def started(self):
        return os.path.exists(os.path.join(self.game, "started.txt"))

    def assert_failed_cleanly(self, before, code, replaced=None):
        """Exit code 1, no game, every file as before except those in replaced, which hold
        their new content (files downloaded before the failing one stay)."""
        replaced = replaced or {}
        self.assertEqual(code, 1)
        self.assertFalse(self.started(), "the game was started after a failure")
        after = self.snapshot()
        for rel, content in before.items():
            self.assertEqual(after.get(rel), replaced.get(rel, content), "%s" % rel)
        leftovers = [rel for rel in after if ".part-" in rel]
        self.assertEqual(leftovers, [])

    # --- success ---

    def test_nothing_due_starts_the_game(self):
        files = {"Sounds/a.wav": "aaa", "data.bin": b"\x00\x01\x02"}
        self.release(files)
        for rel, content in files.items():
            self.write(self.game, rel, content)
        self.server = Server(self.root, self.state)
        code, _ = self.run_updater()
        self.assertEqual(code, 0)
        self.assertTrue(self.started())
        self.assertFalse(os.path.exists(os.path.join(self.game, "update_temp.json")))
        self.assertFalse(os.path.exists(os.path.join(self.game, "updater.log")))
        self.assertEqual(self.server.requests(), ["/updates/update.json"])

    def test_three_files_due_in_new_directories(self):
        files = {"kept.txt": "same", "Sounds/Music/intro.wav": "x" * 20000,
                 "Sounds/step.wav": os.urandom(9000), "maps/house/plan.txt": "plan"}
        self.release(files)
        self.write(self.game, "kept.txt", "same")
        self.write(self.game, "Sounds/step.wav", "old content")
        self.server = Server(self.root, self.state)
        code, _ = self.run_updater(args=["--debug"])
        self.assertEqual(code, 0)
        self.assertTrue(self.started())
        for rel, content in files.items():
            data = content.encode() if isinstance(content, str) else content
            self.assertEqual(md5(self.read(self.game, rel)), md5(data), rel)
        with open(os.path.join(self.game, "updater.log")) as f:
            log = f.read().splitlines()
        self.assertEqual(log, [
            "=== Ashen Vigil Updater (debug) ===",
            "Downloading update manifest...",
            "[OK] kept.txt",
            "[TODO] Sounds/Music/intro.wav",
            "[TODO] Sounds/step.wav",
            "[TODO] maps/house/plan.txt",
            "Downloading: Sounds/Music/intro.wav",
            "Downloading: Sounds/step.wav",
            "Downloading: maps/house/plan.txt",
        ])
        self.assertFalse(os.path.exists(os.path.join(self.game, "update_temp.json")))
        self.assertEqual([p for p in os.listdir(self.game) if ".part-" in p], [])

    def test_missing_game_after_update_still_ends_well(self):
        self.release({"a.txt": "a"})
        os.remove(os.path.join(self.game, "AshenVigil"))
        self.server = Server(self.root, self.state)
        code, stderr = self.run_updater()
        self.assertEqual(code, 0)
        self.assertEqual(self.read(self.game, "a.txt"), b"a")
        self.assertNotIn("Ashen Vigil:", stderr)

    def test_without_a_display_nothing_is_fetched(self):
        self.release({"a.txt": "a"})
        self.server = Server(self.root, self.state)
        env = dict(os.environ, ASHENVIGIL_UPDATE_URL=self.server.url, ASHENVIGIL_CA_FILE=self.server.ca)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        result = subprocess.run([ARGS.updater], cwd=self.game, env=env, capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Ashen Vigil: Impossible de creer la fenetre de mise a jour.\n", result.stderr)
        self.assertEqual(self.server.requests(), [])
        self.assertFalse(self.started())

    def test_close_request_is_refused(self):
        self.release({"a.txt": "a"})
        self.write(self.game, "a.txt", "a")
        self.server = Server(self.root, self.state, ["update.json=slow"])
        env = dict(os.environ, DISPLAY=self.xvfb.display, NO_AT_BRIDGE="1",
                   ASHENVIGIL_UPDATE_URL=self.server.url, ASHENVIGIL_CA_FILE=self.server.ca)
        proc = subprocess.Popen([ARGS.updater], cwd=self.game, env=env)
        try:
            window = find_window(self.xvfb.display, "Ashen Vigil - Mise a jour en cours", proc)
            self.assertIsNotNone(window)
            geometry = subprocess.run(["xdotool", "getwindowgeometry", window], env=env,
                                      capture_output=True, text=True).stdout
            self.assertIn("Geometry: 520x160", geometry)
            send_close_request(self.xvfb.display, window)
            code = proc.wait(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        time.sleep(0.3)
        self.assertEqual(code, 0)
        self.assertTrue(self.started())

    # --- faults ---

    def check_fault(self, faults=(), expected=FILE_ERROR, untrusted=False, url=None):
        files = {"a.txt": "new a", "Sounds/b.wav": "new b" * 1000}
        self.release(files)
        self.write(self.game, "a.txt", "old a")
        self.write(self.game, "Sounds/b.wav", "old b")
        before = self.snapshot()
        if url is None:
            self.server = Server(self.root, self.state, faults, untrusted)
        code, _ = self.run_updater(url=url, ca=os.path.join(self.state, "ca.pem") if url else None,
                                   expect_dialog=expected)
        # a.txt comes first: a fault on the second file leaves it downloaded.
        second_failed = any(f.startswith("Sounds/b.wav=") for f in faults)
        self.assert_failed_cleanly(before, code, {"a.txt": b"new a"} if second_failed else None)

    def test_faults(self):
        cases = [
            ("manifest 404", ["update.json=404"], MANIFEST_ERROR),
            ("manifest 500", ["update.json=500"], MANIFEST_ERROR),
            ("manifest cut short", ["update.json=cut"], MANIFEST_ERROR),
            ("file 404", ["Sounds/b.wav=404"], FILE_ERROR),
            ("file 500", ["a.txt=500"], FILE_ERROR),
            ("file cut short", ["Sounds/b.wav=cut"], FILE_ERROR),
            ("file connection reset", ["Sounds/b.wav=reset"], FILE_ERROR),
            ("file wrong content", ["Sounds/b.wav=wrong"], FILE_ERROR),
        ]
        for name, faults, expected in cases:
            with self.subTest(name):
                self.setUp()
                try:
                    self.check_fault(faults, expected)
                finally:
                    self.tearDown()

    def test_stalled_file(self):
        self.check_fault(["Sounds/b.wav=stall"], FILE_ERROR)

    def test_untrusted_certificate(self):
        self.check_fault(untrusted=True, expected=MANIFEST_ERROR)

    def test_no_server(self):
        # A port that was just free: nobody listens there.
        import socket
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
        s.close()
        Server(self.root, self.state).stop()  # makes sure the CA exists
        self.check_fault(url="https://localhost:%d/updates/" % port, expected=MANIFEST_ERROR)

    def test_manifest_not_json(self):
        self.write(self.root, "update.json", "<html>Not found</html>")
        self.server = Server(self.root, self.state)
        before = self.snapshot()
        code, _ = self.run_updater(expect_dialog=PARSE_ERROR)
        self.assert_failed_cleanly(before, code)

    def test_hostile_paths(self):
        outside = os.path.join(self.tmp, "outside.txt")
        for path in ["/tmp/x.txt", outside, "\\x.txt", "C:x.txt", "c:\\x.txt", "../outside.txt",
                     "a/../../outside.txt", "a\\..\\..\\outside.txt", "a//b.txt", "a/", "",
                     "./a.txt", "..\u0000/outside.txt"]:
            with self.subTest(path=path):
                self.setUp()
                try:
                    self.write(self.root, "a.txt", "evil")
                    manifest = {"files": [{"path": "a.txt", "md5": md5(b"evil")},
                                          {"path": path, "md5": md5(b"evil")}]}
                    self.release({}, manifest)
                    self.write(self.game, "a.txt", "old a")
                    self.server = Server(self.root, self.state)
                    before = self.snapshot()
                    code, _ = self.run_updater(expect_dialog=STRUCTURE_ERROR)
                    self.assert_failed_cleanly(before, code)
                    self.assertEqual(self.server.requests(), ["/updates/update.json"])
                    self.assertFalse(os.path.exists(outside))
                finally:
                    self.tearDown()


ANNOUNCEMENT = "Une version plus récente est disponible. Préparation du téléchargement."


class StartupCheckTest(unittest.TestCase):
    """The real game client's check at start-up; its Updater is the stub."""

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="startup-check-e2e-")
        self.root = os.path.join(self.tmp, "release")
        self.game = os.path.join(self.tmp, "game")
        self.state = os.path.join(tempfile.gettempdir(), "ashenvigil-updater-e2e-certs")
        os.makedirs(self.root)
        os.makedirs(self.game)
        UpdaterTest.write(self.game, "Updater", STUB)
        os.chmod(os.path.join(self.game, "Updater"), 0o755)
        self.speech = os.path.join(self.tmp, "speech.log")
        self.server = None

    def tearDown(self):
        if self.server:
            self.server.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start_client(self, url):
        env = dict(os.environ, DISPLAY=self.xvfb.display, ALSOFT_DRIVERS="null",
                   ASHENVIGIL_UPDATE_URL=url, ASHENVIGIL_SPEECH_LOG=self.speech,
                   ASHENVIGIL_CA_FILE=os.path.join(self.state, "ca.pem"), ASHENVIGIL_HOST="127.0.0.1",
                   # No speech service: what is said is read from the speech log.
                   SPEECHD_ADDRESS="unix_socket:" + os.path.join(self.tmp, "no-speechd.sock"))
        return subprocess.Popen([ARGS.client], cwd=self.game, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def spoken(self):
        if not os.path.exists(self.speech):
            return []
        with open(self.speech, encoding="utf-8") as f:
            return f.read().splitlines()

    def updater_started(self):
        return os.path.exists(os.path.join(self.game, "started.txt"))

    def test_newer_version_hands_over_to_the_updater(self):
        UpdaterTest.write(self.root, "update.json", json.dumps({"version": "1.006", "files": []}))
        self.server = Server(self.root, self.state)
        proc = self.start_client(self.server.url)
        try:
            code = proc.wait(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        time.sleep(0.3)
        self.assertEqual(code, 0)
        self.assertEqual(self.spoken(), [ANNOUNCEMENT])
        self.assertTrue(self.updater_started())

    def check_starts_normally(self, url):
        proc = self.start_client(url)
        try:
            window = find_window(self.xvfb.display, "AshenVigil 1.005", proc)
            self.assertIsNotNone(window, "the game window did not open")
            self.assertNotIn(ANNOUNCEMENT, self.spoken())
            self.assertFalse(self.updater_started())
        finally:
            proc.kill()
            proc.wait()

    def test_same_version_starts_the_game(self):
        UpdaterTest.write(self.root, "update.json", json.dumps({"version": "1.005"}))
        self.server = Server(self.root, self.state)
        self.check_starts_normally(self.server.url)

    def test_unreachable_server_starts_the_game(self):
        Server(self.root, self.state).stop()  # makes sure the CA exists
        import socket
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
        s.close()
        self.check_starts_normally("https://localhost:%d/updates/" % port)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--updater", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--server", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])
