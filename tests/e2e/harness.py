"""End-to-end harness: the real programs under Xvfb, driven with xdotool, heard through the speech log.

Typical use:

    from harness import Session
    with Session(game_dir=GAME_DIR) as s:
        p = s.start("AshenVigil")
        w = s.wait_window("AshenVigil 1.005")
        s.focus(w)
        assert s.wait_speech("Menu principal.", timeout=15)
        s.key("Down")                     # held about 100 ms
        s.close_window(w)                 # the close box (WM_DELETE_WINDOW)
        assert p.wait(timeout=10) == 0

Each Session starts its own Xvfb on a free display and a temporary game directory holding links to
everything in the built game directory (so files the program writes land in the temporary copy),
and cleans everything up on exit, whatever happened.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class Program:
    """A started program; `wait` gives its exit code, `stop` ends it."""

    def __init__(self, popen, stdout_path, stderr_path):
        self.popen = popen
        self.stdout_path = stdout_path
        self.stderr_path = stderr_path

    def wait(self, timeout=10):
        """The exit code, or None when the program is still running after `timeout` seconds."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self.popen.poll() is None

    def stop(self, sig=signal.SIGTERM, timeout=5):
        if self.popen.poll() is None:
            self.popen.send_signal(sig)
            try:
                self.popen.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()
        return self.popen.returncode

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")


class Session:
    def __init__(self, game_dir=None, link=True):
        """game_dir: the built game directory whose entries are linked into the temporary one
        (None: start with an empty directory)."""
        self.source_dir = game_dir
        self.link = link
        self.tmp = None
        self.game_dir = None
        self.speech_log = None
        self.display = None
        self._xvfb = None
        self._programs = []

    # --- life cycle -------------------------------------------------------------------------

    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="ashenvigil-e2e-")
        self.game_dir = os.path.join(self.tmp, "game")
        os.makedirs(self.game_dir)
        if self.source_dir:
            for name in os.listdir(self.source_dir):
                src = os.path.join(self.source_dir, name)
                dst = os.path.join(self.game_dir, name)
                if self.link:
                    os.symlink(src, dst)
                elif os.path.isdir(src):
                    shutil.copytree(src, dst)
                else:
                    shutil.copy2(src, dst)
        self.speech_log = os.path.join(self.tmp, "speech.log")
        self._start_xvfb()
        return self

    def __exit__(self, *exc):
        for p in self._programs:
            try:
                p.stop(signal.SIGKILL, timeout=5)
            except Exception:
                pass
        if self._xvfb is not None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    # --- programs ---------------------------------------------------------------------------

    def env(self, extra=None):
        """The environment programs run with: this display, the speech log, no sound card,
        an update server that refuses at once (override ASHENVIGIL_UPDATE_URL to test updates)."""
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "ASHENVIGIL_SPEECH_LOG": self.speech_log,
            "ALSOFT_DRIVERS": "null",
            "ASHENVIGIL_UPDATE_URL": "https://127.0.0.1:9/updates/",
            "SDL_AUDIODRIVER": "dummy",
        })
        if extra:
            env.update(extra)
        return env

    def start(self, program, args=(), env=None, cwd=None):
        """Starts ./program from the temporary game directory (or `cwd`)."""
        cwd = cwd or self.game_dir
        n = len(self._programs)
        out = os.path.join(self.tmp, "%s-%d.out" % (os.path.basename(program), n))
        err = os.path.join(self.tmp, "%s-%d.err" % (os.path.basename(program), n))
        path = program if os.path.isabs(program) else os.path.join(".", program)
        with open(out, "wb") as fo, open(err, "wb") as fe:
            popen = subprocess.Popen([path, *args], cwd=cwd, env=self.env(env), stdout=fo, stderr=fe,
                                     start_new_session=True)
        p = Program(popen, out, err)
        self._programs.append(p)
        return p

    # --- windows and keys -------------------------------------------------------------------

    def xdotool(self, *args, check=True, timeout=20):
        r = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True,
                           timeout=timeout)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def wait_window(self, title, timeout=20):
        """The id of the window whose title is exactly `title`, or None after `timeout` s."""
        deadline = time.time() + timeout
        pattern = "^" + title.replace(".", "\\.") + "$"
        while time.time() < deadline:
            out = self.xdotool("search", "--name", pattern, check=False, timeout=10).split()
            if out:
                return out[0]
            time.sleep(0.1)
        return None

    def window_size(self, window):
        """(width, height) of the window."""
        out = self.xdotool("getwindowgeometry", window)
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("Geometry:"):
                w, h = line.split()[1].split("x")
                return int(w), int(h)
        return None

    def focus(self, window):
        """Gives the window the keyboard focus (there is no window manager)."""
        self.xdotool("windowfocus", "--sync", window, check=False)
        time.sleep(0.2)

    def key(self, name, hold=0.1, after=0.15):
        """Holds one key (xdotool key name: Return, Escape, Down, F8, a, shift+Tab...) about 100 ms."""
        self.xdotool("keydown", name)
        time.sleep(hold)
        self.xdotool("keyup", name)
        time.sleep(after)

    def keys(self, names, **kw):
        for n in names:
            self.key(n, **kw)

    def type_text(self, text, delay_ms=120):
        """Types text as characters (each becomes a character event in the program)."""
        self.xdotool("type", "--delay", str(delay_ms), text)

    def close_window(self, window, timeout=20):
        """Asks the window to close, as its close box does (WM_DELETE_WINDOW). A request that
        arrives while the program is still setting its window up can be lost, so it is repeated
        until the window is gone or `timeout` seconds have passed. Returns True once it is gone."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not self._window_exists(window):
                return True
            self._send_delete(window)
            settle = time.time() + 2
            while time.time() < settle:
                if not self._window_exists(window):
                    return True
                time.sleep(0.05)
        return not self._window_exists(window)

    def _window_exists(self, window):
        r = subprocess.run(["xdotool", "getwindowname", window], env=self.env(),
                           capture_output=True, text=True, timeout=10)
        return r.returncode == 0

    def _send_delete(self, window):
        from Xlib import X, display as xdisplay  # python3-xlib
        from Xlib.error import XError
        from Xlib.protocol import event
        d = xdisplay.Display(self.display)
        try:
            w = d.create_resource_object("window", int(window))
            wm_protocols = d.intern_atom("WM_PROTOCOLS")
            wm_delete = d.intern_atom("WM_DELETE_WINDOW")
            ev = event.ClientMessage(window=w, client_type=wm_protocols,
                                     data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
            w.send_event(ev, event_mask=X.NoEventMask)
            d.sync()
        except XError:
            pass  # the window went away meanwhile
        finally:
            d.close()

    # --- speech -----------------------------------------------------------------------------

    def speech(self):
        """Every sentence spoken so far, in order."""
        try:
            with open(self.speech_log, "rb") as f:
                return f.read().decode("utf-8").splitlines()
        except FileNotFoundError:
            return []

    def wait_speech(self, sentence, timeout=10, after=0):
        """Waits until `sentence` has been spoken (as sentence number `after` or later).
        Returns True when heard."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            lines = self.speech()
            if sentence in lines[after:]:
                return True
            time.sleep(0.05)
        return False

    def speech_count(self):
        return len(self.speech())

    # --- files ------------------------------------------------------------------------------

    def path(self, name):
        return os.path.join(self.game_dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()
