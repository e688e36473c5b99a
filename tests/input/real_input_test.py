#!/usr/bin/env python3
"""Real keys and pointer through Wine: starts input_real_probe, finds its window on the X display,
sends key and button presses with xdotool and checks what the input queries reported (see the
line format at the top of real_input_probe.cpp).  Usage: real_input_test.py SCRIPTS_DIR PROBE.exe
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TITLE = "ArdelixInputProbe"


class Probe:
    def __init__(self, scripts, exe):
        self.work = tempfile.mkdtemp(prefix="ardelix-input-")
        self.log = os.path.join(self.work, "input_probe.log")
        self.process = subprocess.Popen(
            [os.path.join(scripts, "wine-run"), "--timeout", "150", exe], cwd=self.work)

    def lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, newline=None) as f:
            return [line.strip() for line in f if line.strip()]

    def wait_for(self, predicate, timeout, start=0):
        """Waits until some line from index start on satisfies predicate; returns it or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.lines()[start:]:
                if predicate(line):
                    return line
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        return None

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
        shutil.rmtree(self.work, ignore_errors=True)


def xdo(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True, timeout=30)


def hold_key(name, seconds=0.1):
    xdo("keydown", name)
    time.sleep(seconds)
    xdo("keyup", name)
    time.sleep(0.15)


def hold_button(button, seconds=0.3):
    xdo("mousedown", button)
    time.sleep(seconds)
    xdo("mouseup", button)
    time.sleep(0.3)


def mouse_rows(lines):
    rows = []
    for line in lines:
        if line.startswith("mouse "):
            frame, buttons, right, left = (int(v) for v in line.split()[1:])
            rows.append((frame, buttons, bool(right), bool(left)))
    return rows


def main():
    scripts, exe = sys.argv[1], sys.argv[2]
    failures = []

    def check(condition, message, lines=None):
        if not condition:
            failures.append(message + ("" if lines is None else "\n    saw: " + " | ".join(lines)))

    probe = Probe(scripts, exe)
    try:
        ready = probe.wait_for(lambda l: l.startswith("ready "), 90)
        if ready is None:
            print("probe did not start; log:", probe.lines())
            return 1
        cx, cy = (int(v) for v in ready.split()[1:3])
        window = subprocess.run(["xdotool", "search", "--sync", "--name", TITLE], capture_output=True,
                                text=True, timeout=60, check=True).stdout.split()[0]
        xdo("windowfocus", "--sync", window)

        # Pointer: the first reading after start-up is Wine's own; move twice and check the second.
        xdo("mousemove", cx + 5, cy + 5)
        time.sleep(0.3)
        mark = len(probe.lines())
        xdo("mousemove", cx + 40, cy + 50)
        check(probe.wait_for(lambda l: l == "pos 40 50", 5, mark) is not None,
              "mouse position in client pixels: expected pos 40 50", probe.lines()[mark:])

        # Left held over several frames, then released; MouseClicked(2) is asked before (1).
        mark = len(probe.lines())
        hold_button(1)
        rows = mouse_rows(probe.lines()[mark:])
        held = [r for r in rows if r[1] == 1]
        check(len(held) >= 3, "left button seen held for several frames", probe.lines()[mark:])
        if held:
            check(held[0][2:] == (False, False), "first held frame: mask 2 and mask 1 both false")
            check(all(r[2:] == (True, False) for r in held[1:]),
                  "later held frames: mask 2 true, mask 1 false", [str(r) for r in held])
            after = [r for r in rows if r[0] > held[-1][0]]
            check(len(after) == 1 and after[0][1:] == (0, True, False),
                  "release frame: no buttons, mask 2 true once", [str(r) for r in after])

        # Right held: the mask-1 call reports every frame of the press.
        mark = len(probe.lines())
        hold_button(3)
        rows = mouse_rows(probe.lines()[mark:])
        check(len(rows) >= 3 and all(r[1:] == (2, False, True) for r in rows),
              "right button: bits 2, mask 1 true on every held frame", [str(r) for r in rows])

        # One wheel notch up.
        mark = len(probe.lines())
        xdo("click", 4)
        check(probe.wait_for(lambda l: l == "wheel 120", 3, mark) is not None,
              "one wheel notch adds 120 to the total", probe.lines()[mark:])

        # The game's keys: one hit and one queue entry each, in order.
        mark = len(probe.lines())
        for name in ("Return", "Escape", "F1", "F2", "F12"):
            hold_key(name)
        time.sleep(0.2)
        keys = [l for l in probe.lines()[mark:] if l.startswith(("hit ", "char "))]
        expected = []
        for code in (13, 27, 112, 113, 123):
            expected += ["hit %d" % code, "char %d" % code]
        check(keys == expected, "Enter, Escape, F1, F2, F12 each hit once and queued once", keys)

        # Auto-repeat: a held key is queued and hit again with every repeated key-down.
        mark = len(probe.lines())
        hold_key("Escape", 1.2)
        time.sleep(0.2)
        new = probe.lines()[mark:]
        queued, hits = new.count("char 27"), new.count("hit 27")
        check(queued >= 5, "Escape held 1.2 s is queued once per key-down including repeats (%d)" % queued)
        check(hits >= 5, "Escape held 1.2 s is hit on the first key-down and on repeats (%d)" % hits)

        # Typed characters with and without Shift; Shift+Q ends the probe.
        mark = len(probe.lines())
        hold_key("a")
        xdo("keydown", "shift")
        hold_key("a")
        hold_key("q")
        xdo("keyup", "shift")
        end = probe.wait_for(lambda l: l == "end", 10, mark)
        chars = [l for l in probe.lines()[mark:] if l.startswith("char ")]
        check(chars == ["char 97", "char 16", "char 65", "char 81"],
              "a, then Shift (queued itself), Shift+a, Shift+q", chars)
        check(end is not None, "probe ended after Shift+Q")
        try:
            rc = probe.process.wait(timeout=30)
            check(rc == 0, "probe exit code %d" % rc)
        except subprocess.TimeoutExpired:
            check(False, "probe still running 30 s after Shift+Q")
        if failures:
            print("probe log:\n  " + "\n  ".join(probe.lines()))
    finally:
        probe.close()

    for failure in failures:
        print("FAILED:", failure)
    print("real input checks: %s" % ("all passed" if not failures else "%d failed" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
