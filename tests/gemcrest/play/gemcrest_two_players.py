#!/usr/bin/env python3
"""Two copies of Gemcrest race each other over 127.0.0.1 under Wine, both steered by their
autopilots, and what they show, log and write is checked:

  gemcrest_two_players.py --exe Gemcrest.exe --pack gemcrest.qdf --wine-run scripts/wine-run
                          --minimise-tool minimise_window.exe --work DIR
                          [--seconds N] [--random-input MINUTES]

Ada hosts and Bob joins. Both save a screenshot (F12) during the race; then Bob's window is
minimised and restored (minimise_window.exe): his frames must stop meanwhile, and his last frame,
drawn after the restore, must still show the terrain, the HUD and the result with its movie. Both copies end the race with the same result, which both write to their score file;
Bob then leaves, and Ada must notice it and go on until her own end. Bob starts with a damaged
score file and a damaged settings file, which he must report in his log and replace with clean
ones.
With --random-input the race lasts that many minutes and Bob is steered by random keys (with
screenshots and quit questions answered "no") instead of his autopilot: the long version, which
scripts/soak runs on request.
DISPLAY must name the display Wine runs on (see tests/game/play/run-on-display).
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "game", "play"))
from x11_driver import click, find_window, focus_window, stop_process, window_geometry, xdotool  # noqa: E402

WIDTH, HEIGHT = 800, 600
HUD_PLATE = (12, 12, 300, 56)    # inside the score plate, top left
HUD_NAVY = (0x14, 0x1C, 0x3C)
HUD_BOX = (0, 0, 316, 100)      # the score plate with its status line
RESULT_PANEL = (200, 180, 600, 380)
MOVIE_BOX = (210, 190, 274, 254)  # the scoreboard movie's picture on the result panel
MINIMISED_SECONDS = 3


class Failure(AssertionError):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Copy:
    """One copy of the game in a working folder of its own."""

    def __init__(self, args, name, words, linger, damaged_files=False):
        self.name = name
        self.folder = os.path.join(args.work, name)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        shutil.copyfile(args.pack, os.path.join(self.folder, "gemcrest.qdf"))
        # The race runs for its whole time: nobody reaches 99 gems. A damaged settings file
        # (a volume out of range) is replaced by the defaults, which race to five gems: Bob's
        # race is Ada's anyway, as the host's rules decide.
        volume = "loud" if damaged_files else "60"
        with open(os.path.join(self.folder, "gemcrest.ini"), "w") as f:
            f.write(f"name = {name}\r\nvolume = {volume}\r\nmusic = on\r\ngems = 99\r\n")
        if damaged_files:
            with open(os.path.join(self.folder, "gemcrest.scores"), "wb") as f:
                f.write(b"GEMCREST SCORES 1\r\nBEST Eve 7\r\nSUM 12\x00\xff\r\n")
        command = [args.wine_run, "--timeout", str(args.seconds + 300), args.exe, *words,
                   "--seconds", str(args.seconds), "--linger", str(linger),
                   "--last-frame", "last.png"]
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, cwd=self.folder)
        self.window = find_window(f"Gemcrest - {name}", timeout=90)

    def path(self, name):
        return os.path.join(self.folder, name)

    def log(self):
        try:
            with open(self.path("debug.log"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_for_log(self, text, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.log():
                return
            expect(self.process.poll() is None, f"{self.name} ended before logging {text!r}")
            time.sleep(0.3)
        raise Failure(f"{self.name} did not log {text!r} within {timeout} s:\n{self.log()}")

    def key(self, key):
        """Holds a key in this copy's window. Wine gives keys to its foreground window, which
        the X focus alone does not change between two programs: a click activates the window.
        Wine may replace the window's X window (as after a minimise), so a vanished one is
        looked up again."""
        for attempt in range(3):
            try:
                _, _, width, height = window_geometry(self.window)
                click(self.window, width // 2, height // 2)  # relative to the window
                focus_window(self.window)
                xdotool("keydown", key)
                time.sleep(1.0)  # a frame may take most of a second on a busy machine
                xdotool("keyup", key)
                return
            except RuntimeError:
                if attempt == 2:
                    raise
                time.sleep(1)
                self.window = find_window(f"Gemcrest - {self.name}", timeout=30)

    def wait(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.name} did not end within {timeout} s")

    def stop(self):
        stop_process(self.process)


def read_picture(path):
    expect(os.path.exists(path), f"{path} was not saved")
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                          check=True).stdout.split()
    expect([int(v) for v in size] == [WIDTH, HEIGHT], f"{path} is {size}, not {WIDTH} x {HEIGHT}")
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                          check=True).stdout


def pixel(data, x, y):
    i = (y * WIDTH + x) * 3
    return data[i], data[i + 1], data[i + 2]


def inside(box, x, y):
    return box[0] <= x < box[2] and box[1] <= y < box[3]


def check_picture(path, expect_movie=False):
    """Terrain (grass, rock or snow) over most of the lower half, the HUD's navy score plate, and for
    the result screen the scoreboard movie's picture on the result panel (its cyan rings).
    Returns whether gem-coloured pixels (the gems' magenta, on the ground or on the scoreboard
    billboard) show outside the HUD and the result panel."""
    data = read_picture(path)
    if expect_movie:
        cyan = sum(1 for y in range(MOVIE_BOX[1], MOVIE_BOX[3]) for x in range(MOVIE_BOX[0], MOVIE_BOX[2])
                   if (lambda p: p[2] > 150 and p[1] > 100 and p[0] < 90)(pixel(data, x, y)))
        expect(cyan > 200, f"{path}: the result panel shows no movie picture ({cyan} cyan pixels)")
    plate = [pixel(data, x, y) for y in range(HUD_PLATE[1], HUD_PLATE[3], 4)
             for x in range(HUD_PLATE[0], HUD_PLATE[2], 4)]
    navy = sum(1 for p in plate if all(abs(p[i] - HUD_NAVY[i]) < 12 for i in range(3)))
    expect(navy > len(plate) * 0.6, f"{path}: the HUD plate is not there ({navy} of {len(plate)})")
    ground = magenta = samples = 0
    for y in range(HEIGHT):  # every pixel: a far gem covers only a few
        for x in range(WIDTH):
            if inside(RESULT_PANEL, x, y) or inside(HUD_BOX, x, y):
                continue
            r, g, b = pixel(data, x, y)
            magenta += r > 70 and b > 90 and g < min(r, b) - 30
            if y >= HEIGHT // 2:  # below the horizon: grass, rock or snow, not sky or nothing
                samples += 1
                ground += r + g + b > 60 and not (b > r + 40 and b > g + 10)
    print(f"{os.path.relpath(path, os.path.dirname(os.path.dirname(path)))}: "
          f"{ground * 100 // samples}% terrain below the horizon, {magenta} gem-coloured pixels")
    expect(ground > samples * 0.5, f"{path}: too little terrain ({ground} of {samples})")
    return magenta >= 8


def long_pauses(copy):
    """How many times the copy logged frames held up for most of the time it was minimised."""
    count = 0
    for line in copy.log().splitlines():
        if line.startswith("gemcrest: frames paused for "):
            count += int(line.split()[4]) >= (MINIMISED_SECONDS - 0.5) * 1000
    return count


def last_match(copy):
    with open(copy.path("gemcrest.scores"), errors="replace") as f:
        lines = f.read().splitlines()
    expect(lines and lines[0] == "GEMCREST SCORES 1", f"{copy.name}'s score file: {lines}")
    found = [line for line in lines if line.startswith("LAST ")]
    expect(len(found) == 1, f"{copy.name}'s score file has no last match: {lines}")
    return found[0]


def random_input(copy, minutes):
    """Random steering keys held for random times, now and then a screenshot and a quit question
    answered with N, until the time is up or a copy has ended."""
    keys = ["Left", "Right", "Up", "Down", "a", "d", "w", "s", "F12", "Escape"]
    end = time.monotonic() + minutes * 60
    pressed = 0
    while time.monotonic() < end and copy.process.poll() is None:
        focus_window(copy.window)
        key = random.choice(keys)
        xdotool("keydown", key)
        time.sleep(random.uniform(0.05, 0.6))
        xdotool("keyup", key)
        if key == "Escape":
            time.sleep(0.5)
            xdotool("keydown", "n")
            time.sleep(0.5)
            xdotool("keyup", "n")
        pressed += 1
    print(f"random input: {pressed} keys")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--minimise-tool", required=True)
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--random-input", type=float, default=0)
    args = parser.parse_args()
    for name in ("exe", "pack", "wine_run", "work", "minimise_tool"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    if args.random_input:
        args.seconds = int(args.random_input * 60)
    os.makedirs(args.work, exist_ok=True)
    began = time.monotonic()

    def progress(what):
        print(f"{what} after {time.monotonic() - began:.1f} s")

    copies = []
    try:
        ada = Copy(args, "Ada", ["host", "Ada", "--autopilot", "11"], linger=8)
        copies.append(ada)
        # With random input Bob steers by the keys the driver presses, else by his autopilot.
        steering = [] if args.random_input else ["--autopilot", "22"]
        bob = Copy(args, "Bob", ["join", "Bob", "127.0.0.1", *steering], linger=3,
                   damaged_files=True)
        copies.append(bob)
        ada.wait_for_log("race started", 60)
        bob.wait_for_log("race started", 30)
        progress("race started")

        if args.random_input:
            random_input(bob, args.random_input * 0.6)
        time.sleep(min(3, args.seconds / 4))
        ada.key("F12")
        progress("Ada's F12")
        bob.key("F12")
        progress("Bob's F12")
        expect(bob.process.poll() is None and "result" not in bob.log(),
               "the race was over before Bob's window could be minimised (the driver was slow)")
        paused_before = long_pauses(bob)
        minimised = subprocess.run([args.wine_run, "--timeout", "60", args.minimise_tool,
                                    "Gemcrest - Bob", str(MINIMISED_SECONDS)])
        expect(minimised.returncode == 0, "Bob's window could not be minimised and restored")
        progress("Bob restored")
        deadline = time.monotonic() + 15
        while long_pauses(bob) == paused_before and time.monotonic() < deadline:
            time.sleep(0.3)
        expect(long_pauses(bob) > paused_before,
               f"Bob's frames went on while his window was minimised:\n{bob.log()}")

        bob_status = bob.wait(args.seconds + 90)
        ada.wait_for_log("Bob left", 15)
        ada_status = ada.wait(60)
        progress("both ended")
        expect(bob_status == 0, f"Bob ended with {bob_status}")
        expect(ada_status == 0, f"Ada ended with {ada_status}")

        for damaged in ("gemcrest.scores", "gemcrest.ini"):
            expect(f"{damaged} is damaged" in bob.log(), f"Bob did not report his damaged {damaged}")
        with open(bob.path("gemcrest.ini")) as f:
            expect("volume = 80" in f.read(), "Bob's settings were not rewritten with the defaults")
        ada_last, bob_last = last_match(ada), last_match(bob)
        print(f"Ada's file: {ada_last}; Bob's file: {bob_last}")
        expect(ada_last == bob_last, "the two copies wrote different results")
        words = ada_last.split()
        expect(words[1] == "Ada" and words[3] == "Bob", f"names in the result: {ada_last}")
        expect(int(words[2]) + int(words[4]) > 0, "nobody collected a gem")
        for copy in copies:
            result = f"result Ada {words[2]} : Bob {words[4]}"
            expect(result in copy.log(), f"{copy.name} did not log {result!r}:\n{copy.log()}")
        # The last frames come after Bob's restore: scene, HUD and the result with its movie.
        # A gem may be behind a craft or a hill at any one moment, but not in all four views.
        gems_seen = [check_picture(bob.path("Gemcrest0000.png")),
                     check_picture(ada.path("Gemcrest0000.png")),
                     check_picture(bob.path("last.png"), expect_movie=True),
                     check_picture(ada.path("last.png"), expect_movie=True)]
        expect(any(gems_seen), "no picture shows a gem")
        progress("PASS")
        return 0
    except (Failure, RuntimeError, TimeoutError) as failure:
        print(f"FAIL: {failure}")
        for copy in copies:
            print(f"--- {copy.name}'s log:\n{copy.log()}")
        return 1
    finally:
        for copy in copies:
            copy.stop()


if __name__ == "__main__":
    sys.exit(main())
