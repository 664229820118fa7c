#!/usr/bin/python3
"""Prints the client's start-up time to its window, then its CPU use and peak memory while it
sits in the main menu for 20 s (goal: under 1 % of one core).

Usage: bench/shell/client_idle.py [build/game]
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from harness import Session  # noqa: E402

GAME_DIR = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/game")
SECONDS = 20
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def peak_rss_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


with Session(game_dir=GAME_DIR) as s:
    t0 = time.monotonic()
    p = s.start("AshenVigil")
    w = s.wait_window("AshenVigil 1.005", timeout=60)
    shown = time.monotonic() - t0
    if w is None:
        sys.exit("the window never appeared")
    s.focus(w)
    time.sleep(6)  # past the intro
    pid = p.popen.pid
    c0, w0 = cpu_seconds(pid), time.monotonic()
    time.sleep(SECONDS)
    c1, w1 = cpu_seconds(pid), time.monotonic()
    print("start to window shown: %.0f ms (window search polls every 100 ms)" % (shown * 1000))
    print("CPU in the menu over %d s: %.2f %% of one core" % (SECONDS, 100 * (c1 - c0) / (w1 - w0)))
    print("peak resident memory: %.1f MiB" % peak_rss_mib(pid))
    s.close_window(w)
    p.wait(10)
