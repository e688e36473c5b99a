#!/usr/bin/env python3
"""Game soak: Quintorella played by random input for SECONDS under Wine, through its window with
real pointer and key input: left and right clicks on every field of the 5 x 18 grid (palette, board,
check field, the new-game and quit plates), every key the game knows (F1, F2, F12, Enter, Escape)
and the quit screen opened and left again. The program must keep running and keep drawing its
board; its private memory (anonymous resident bytes of the Wine process) at the end is compared
with the same measure after the first minute (the first quarter of a shorter run). At the end the
window is closed and the program must end with code 0.

  game_soak.py --exe Quintorella.exe --pack ZR.qdf --wine-run scripts/wine-run --work DIR SECONDS
      [--memory-limit-kb N]   fail when the end exceeds the checkpoint by more than N kB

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

from board_reader import BACKDROP, BoardReader, View, cell_centre, client_origin, distance  # noqa: E402
from x11_driver import Screen, click, close_window, find_window, move_pointer, press_key  # noqa: E402

PARK = (150, 566)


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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--memory-limit-kb", type=int, default=None)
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
    counts = {}
    try:
        window = find_window("Quintorella")
        origin = client_origin(window)

        def at(x, y):
            return origin[0] + x, origin[1] + y

        def view():
            move_pointer(window, *at(*PARK))
            time.sleep(0.15)
            return View(Screen.capture(window), origin)

        def board_shown(v):
            return distance(v.patch(2, 573), BACKDROP) < 12 and not BoardReader.quit_screen_shown(v)

        deadline = time.monotonic() + 30
        while not board_shown(view()):
            if time.monotonic() > deadline:
                print("FAILED: the board did not appear", file=sys.stderr)
                return 1
            time.sleep(0.2)

        start = time.monotonic()
        checkpoint_at = 60.0 if args.seconds >= 240 else args.seconds / 4
        checkpoint = None
        while time.monotonic() - start < args.seconds:
            if game.poll() is not None:
                print(f"FAILED: the game ended by itself with code {game.returncode}", file=sys.stderr)
                return 1
            action = rng.randrange(20)
            if action < 13:
                column, row = rng.randrange(5), rng.randrange(18)
                button = 1 if rng.random() < 0.7 else 3
                click(window, *at(*cell_centre(column, row)), button=button)
                name = "quit plate" if row == 1 else "new-game plate" if row == 0 else "field"
                counts[name] = counts.get(name, 0) + 1
                if row == 1 and button == 1:
                    press_key(window, "Escape")  # back from the quit screen to the game
            else:
                key = rng.choice(["F1", "F2", "Return", "Return", "Escape", "F12"])
                counts[key] = counts.get(key, 0) + 1
                press_key(window, key)
                if key == "Escape":
                    press_key(window, "Escape")
            if rng.randrange(15) == 0:
                v = view()
                if BoardReader.quit_screen_shown(v):
                    press_key(window, "Escape")
                    v = view()
                if not board_shown(v):
                    print("FAILED: the board is no longer drawn", file=sys.stderr)
                    return 1
            if checkpoint is None and time.monotonic() - start >= checkpoint_at:
                checkpoint = game_memory_kb(game.pid)
        end = game_memory_kb(game.pid)
        actions = sum(counts.values())
        print(f"game soak: {actions} inputs in {time.monotonic() - start:.0f} s "
              f"({', '.join(f'{k} {v}' for k, v in sorted(counts.items()))})")
        print(f"game soak: private memory {checkpoint} kB at the checkpoint, {end} kB at the end"
              + (f" ({end - checkpoint:+d} kB)" if checkpoint is not None and end is not None else ""))
        shots = [n for n in os.listdir(folder) if n.startswith("ZRshot")]
        print(f"game soak: {len(shots)} screenshots written")
        close_window(window)
        code = game.wait(30)
        if code != 0:
            print(f"FAILED: closing the window ended the game with code {code}", file=sys.stderr)
            return 1
        if args.memory_limit_kb is not None and checkpoint is not None and end is not None:
            if end - checkpoint > args.memory_limit_kb:
                print(f"FAILED: memory grew by {end - checkpoint} kB", file=sys.stderr)
                return 1
        print("game soak: passed")
        return 0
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
