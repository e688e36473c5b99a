#!/usr/bin/env python3
"""Game soak: Quintorella played by random input for SECONDS under Wine, through its window with
real pointer and key input: left and right clicks on every field of the 5 x 18 grid (palette,
board, check field, the new-game and quit plates; every field and button once before any twice),
every key the game knows (F1, F2, F12, Enter, Escape), new games and the quit screen opened and
left again. What the input must do is checked on the screen: the quit screen appears and leaves
the board as it was, a new game shows an empty board, F1 toggles the help plate, every F12 writes
one screenshot. The program must keep running and keep drawing its board; its private memory
(anonymous resident bytes of the Wine process) at the end is compared with the same measure after
the first minute (the first quarter of a shorter run). At the end the quit screen is confirmed
with Enter and the program must end with code 0.

  game_soak.py --exe Quintorella.exe --pack ZR.qdf --wine-run scripts/wine-run --work DIR SECONDS
      [--memory-limit-kb N]   fail when the end exceeds the checkpoint by more than N kB
                              (default: the bound for short runs, see SHORT_RUN_LIMIT_KB)

DISPLAY must name the display Wine runs on (see tests/game/play/run-on-display).
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game", "play"))

from board_reader import (BACKDROP, CURRENT_EMPTY, EMPTY, BoardReader, View, cell_centre,  # noqa: E402
                          client_origin, distance, luminance)
from x11_driver import Screen, click, find_window, move_pointer, press_key  # noqa: E402

PARK = (150, 566)
# The board rows and the first palette row, compared between views; the last row is left out,
# since a carried peg is drawn just below and right of the pointer parked there.
BOARD_AREA = (0, 96, 160, 544)
# A short run's bound: after the warm-up inputs, measured 40 s runs grew by 4 to 160 kB between
# the checkpoint and the end, while the game left idle stays flat; a game that kept 2 kB per frame
# grew by 2.7 MB over the same run.
SHORT_RUN_LIMIT_KB = 512


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        for c in children.get(p, []):
            found.append(c)
            todo.append(c)
    return found


def game_memory_kb(root_pid):
    """RssAnon of the Wine process running Quintorella.exe below root_pid (None if not found): the
    largest of the processes naming it, since the wrappers that start it name it too."""
    best = None
    for pid in descendants(root_pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"Quintorella.exe" not in f.read():
                    continue
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("RssAnon:"):
                        value = int(line.split()[1])
                        best = value if best is None else max(best, value)
        except OSError:
            continue
    return best


class Failure(Exception):
    pass


class Player:
    """The game's window and what the input done so far must have led to."""

    def __init__(self, window, folder):
        self.window = window
        self.folder = folder
        self.origin = client_origin(window)
        self.counts = {}
        self.help = False
        self.deck = []
        self.fields = set()
        self.reader = None
        self.plain_menu = None
        self.parked = 0
        self.last_click = None

    def at(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def view(self):
        # Two parking points in turn: xdotool's synchronous move waits for the pointer to move,
        # which it never does when it is already there.
        self.parked = 1 - self.parked
        move_pointer(self.window, *self.at(PARK[0] + self.parked, PARK[1]))
        time.sleep(0.15)
        return View(Screen.capture(self.window), self.origin)

    def settled_view(self):
        """A view of the board that the next view agrees with: the frames of earlier input are
        all drawn."""
        v = self.view()
        for _ in range(10):
            w = self.view()
            if w.region_difference(v, *BOARD_AREA) == 0:
                return w
            v = w
        raise Failure("the board keeps changing with no input")

    def count(self, name):
        self.counts[name] = self.counts.get(name, 0) + 1

    def board_shown(self, v):
        return distance(v.patch(2, 573), BACKDROP) < 12 and not BoardReader.quit_screen_shown(v)

    def expect(self, condition, what):
        if not condition:
            raise Failure(what)

    def until(self, act, check, what, attempts=4, seconds=4):
        """Does act until check() gives a true value, and returns that. A key or button whose
        press and release both fall between two frames is never seen by the game (its key table
        forgets a key on key-up, and the mouse is polled once a frame), so on a busy machine an
        input may have to be given again; each repeat is counted."""
        for attempt in range(attempts):
            if attempt:
                self.count("inputs repeated")
            act()
            deadline = time.monotonic() + seconds
            while True:
                result = check()
                if result:
                    return result
                if time.monotonic() > deadline:
                    break
        raise Failure(what)

    def view_where(self, condition):
        """A view for which condition holds, or None."""
        v = self.view()
        return v if condition(v) else None

    def screenshots(self):
        return len([n for n in os.listdir(self.folder) if n.startswith("ZRshot")])

    def next_field(self, rng):
        """The next (column, row, button) of a shuffled deck of every field with both buttons."""
        if not self.deck:
            self.deck = [(c, r, b) for c in range(5) for r in range(18) for b in (1, 3)]
            rng.shuffle(self.deck)
        return self.deck.pop()

    def click_field(self, rng):
        column, row, button = self.next_field(rng)
        self.fields.add((column, row, button))
        x, y = cell_centre(column, row)
        if (x, y) == self.last_click:
            x += 1  # the pointer must move (see view)
        self.last_click = (x, y)

        def act():
            click(self.window, *self.at(x, y), button=button)

        if button == 1 and row == 1:
            self.count("quit plate")
            self.quit_screen_round_trip(act)
        elif button == 1 and row == 0:
            self.count("new-game plate")
            self.until(act, lambda: self.view_where(self.cleared), "a new game did not clear the board")
            self.count("new games seen")
        else:
            self.count("field")
            act()

    def press(self, key):
        self.count(key)

        def act():
            press_key(self.window, key)

        if key == "Escape":
            self.quit_screen_round_trip(act)
        elif key == "F1":
            self.help = not self.help
            self.until(act, lambda: self.view_where(lambda v: self.help_shown(v) == self.help),
                       f"F1 did not {'show' if self.help else 'hide'} the help plate")
        elif key == "F2":
            self.until(act, lambda: self.view_where(self.cleared), "a new game did not clear the board")
            self.count("new games seen")
        elif key == "F12":
            shots = self.screenshots() + 1
            self.until(act, lambda: self.screenshots() >= shots, "F12 wrote no screenshot")
        else:
            act()

    def help_shown(self, v):
        """The help plate darkens the menu plates; only their right ends are read, which hold no
        help text (the plate also covers grid row 2, which changes when a game is over)."""
        return luminance(v.mean(132, 4, 158, 60)) < 0.75 * luminance(self.plain_menu)

    def cleared(self, v):
        """The board of a new game: every hole empty, the bottom row current."""
        rows = [self.reader.read_row(v, r) for r in range(13)]
        return all(row == [EMPTY] * 4 for row in rows[:12]) and rows[12] == [CURRENT_EMPTY] * 4

    def quit_screen_round_trip(self, open_it):
        """Opens the quit screen, which must show, and leaves it with Escape: the board must be
        drawn again as it was."""
        before = self.settled_view()
        self.until(open_it, lambda: self.view_where(BoardReader.quit_screen_shown),
                   "the quit screen did not appear")
        after = self.until(lambda: press_key(self.window, "Escape"), lambda: self.view_where(self.board_shown),
                           "Escape on the quit screen did not go back to the board")
        worst = after.region_difference(before, *BOARD_AREA)
        self.expect(worst <= 8, f"the board changed across the quit screen (by up to {worst})")
        self.count("quit screen round trips")

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--memory-limit-kb", type=int, default=SHORT_RUN_LIMIT_KB)
    parser.add_argument("seconds", type=float)
    args = parser.parse_args()
    args.wine_run, args.exe, args.pack = map(os.path.abspath, (args.wine_run, args.exe, args.pack))
    if not os.environ.get("DISPLAY"):
        sys.exit("DISPLAY is not set")

    folder = os.path.join(args.work, "game-soak")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copyfile(args.exe, os.path.join(folder, "Quintorella.exe"))
    shutil.copyfile(args.pack, os.path.join(folder, "ZR.qdf"))
    limit = int(args.seconds + 300)
    game = subprocess.Popen([args.wine_run, "--timeout", str(limit), "Quintorella.exe"], cwd=folder)
    rng = random.Random(20261215)
    try:
        player = Player(find_window("Quintorella"), folder)
        deadline = time.monotonic() + 30
        while not player.board_shown(fresh := player.view()):
            if time.monotonic() > deadline:
                print("FAILED: the board did not appear", file=sys.stderr)
                return 1
            time.sleep(0.2)
        player.reader = BoardReader(fresh)
        player.plain_menu = fresh.mean(132, 4, 158, 60)

        # Every kind of input once before the clock starts: the first help plate, screenshot and
        # quit screen make Wine cache glyphs and encoders (2.5 MB for the first help text), which
        # is warm-up, not growth.
        for key in ("F1", "F1", "F12", "F2", "Escape", "Return"):
            player.press(key)
        for field in ((0, 16, 1), (0, 15, 1), (0, 15, 3), (1, 1, 1), (2, 0, 1)):
            player.deck.append(field)
            player.click_field(rng)

        start = time.monotonic()
        checkpoint_at = 60.0 if args.seconds >= 240 else args.seconds / 4
        checkpoint = None
        while time.monotonic() - start < args.seconds:
            if game.poll() is not None:
                print(f"FAILED: the game ended by itself with code {game.returncode}", file=sys.stderr)
                return 1
            if rng.randrange(20) < 13:
                player.click_field(rng)
            else:
                player.press(rng.choice(["F1", "F2", "Return", "Return", "Escape", "F12"]))
            if rng.randrange(15) == 0:
                player.expect(player.board_shown(player.settled_view()), "the board is no longer drawn")
            if checkpoint is None and time.monotonic() - start >= checkpoint_at:
                checkpoint = game_memory_kb(game.pid)
        end = game_memory_kb(game.pid)
        counts = player.counts
        inputs = sum(v for k, v in counts.items() if k not in ("new games seen", "quit screen round trips", "inputs repeated"))
        print(f"game soak: {inputs} inputs in {time.monotonic() - start:.0f} s "
              f"({', '.join(f'{k} {v}' for k, v in sorted(counts.items()))})")
        print(f"game soak: {len(player.fields)} of 180 field and button pairs clicked")
        print(f"game soak: private memory {checkpoint} kB at the checkpoint, {end} kB at the end"
              + (f" ({end - checkpoint:+d} kB)" if checkpoint is not None and end is not None else ""))
        shots = player.screenshots()
        print(f"game soak: {shots} screenshots written")
        player.expect(shots == counts.get("F12", 0), f"{counts.get('F12', 0)} presses of F12 wrote {shots} screenshots")
        if checkpoint is None or end is None:
            raise Failure("the game's memory could not be read")
        if end - checkpoint > args.memory_limit_kb:
            raise Failure(f"memory grew by {end - checkpoint} kB (bound {args.memory_limit_kb} kB)")
        player.until(lambda: click(player.window, *player.at(80, 40)),  # the quit plate
                     lambda: player.view_where(BoardReader.quit_screen_shown), "the quit screen did not appear")
        player.until(lambda: press_key(player.window, "Return"), lambda: game.poll() is not None,
                     "Enter on the quit screen did not end the game")
        if game.returncode != 0:
            print(f"FAILED: confirming the quit screen ended the game with code {game.returncode}", file=sys.stderr)
            return 1
        print("game soak: passed")
        return 0
    except Failure as failure:
        if Screen.last is not None:
            Screen.last.save_ppm(os.path.join(folder, "failure.ppm"))
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if game.poll() is None:
            game.terminate()
            try:
                game.wait(timeout=20)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()


if __name__ == "__main__":
    sys.exit(main())
