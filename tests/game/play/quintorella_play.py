#!/usr/bin/env python3
"""End-to-end scenarios of Quintorella under Wine, played through its window with real pointer
and key input on an X display and checked through what the screen shows.

  quintorella_play.py --exe Quintorella.exe --pack ZR.qdf --pack-tool ardelix-pack
                      --wine-run scripts/wine-run --work DIR SCENARIO

Scenarios: play (a whole game and every control), close (closing the window ends the program),
missing-pack and damaged-pack (a "Runtime Error" message box comes up instead of the board, and
the program ends with code 1 once it is answered).
DISPLAY must name the display Wine runs on (see run-on-display).
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import time

from board_reader import BACKDROP, CURRENT_EMPTY, EMPTY, BoardReader, View, cell_centre, client_origin, distance
from code_solver import Solver
from x11_driver import Screen, click, close_window, find_window, move_pointer, press_key, stop_process

PARK = (150, 566)  # over no control; the carried peg, drawn 16 pixels further, falls off-screen


class Failure(AssertionError):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Game:
    """One run of the program in its own working folder."""

    def __init__(self, args, folder, files):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for source, name in files:
            shutil.copyfile(source, os.path.join(folder, name))
        self.folder = folder
        self.process = subprocess.Popen([args.wine_run, "--timeout", "1100", "Quintorella.exe"], cwd=folder)

    def wait(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout} s")

    def stop(self):
        stop_process(self.process)


class Window:
    """The game's window: input at client coordinates, captures of the client area."""

    def __init__(self):
        self.id = find_window("Quintorella")
        self.origin = client_origin(self.id)
        self.wait_for_board()

    def wait_for_board(self, timeout=30):
        """The window shows black until the assets are loaded and the first frame is drawn."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            view = View(Screen.capture(self.id), self.origin)
            if distance(view.patch(2, 573), BACKDROP) < 12:
                return
            time.sleep(0.2)
        raise Failure("the board did not appear")

    def at(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def click(self, x, y, button=1):
        click(self.id, *self.at(x, y), button=button)

    def click_cell(self, column, row, button=1):
        self.click(*cell_centre(column, row), button=button)

    def key(self, name):
        press_key(self.id, name)

    def view(self):
        move_pointer(self.id, *self.at(*PARK))
        time.sleep(0.15)
        return View(Screen.capture(self.id), self.origin)


def pick_from_palette(window, colour):
    window.click_cell(colour % 4, 16 + colour // 4)


def place_guess(window, reader, board_row, guess, check_each=False):
    for hole, colour in enumerate(guess):
        pick_from_palette(window, colour)
        window.click_cell(hole, board_row + 3)
        if check_each:
            view = window.view()
            row = reader.read_row(view, board_row)
            expect(row[: hole + 1] == list(guess[: hole + 1]), f"after {hole + 1} pegs row {board_row} reads {row}")
            complete = hole == 3
            expect(reader.check_field_ready(view) == complete,
                   f"check field shows {'ready' if not complete else 'not ready'} with {hole + 1} pegs placed")


def score_row(window, reader, board_row):
    window.key("Return")
    view = window.view()
    return reader.read_score(view, board_row), view


def fresh_board(reader, view, what):
    expect(reader.read_row(view, 12) == [CURRENT_EMPTY] * 4, f"{what}: bottom row is not the empty current row")
    for row in range(12):
        expect(reader.read_row(view, row) == [EMPTY] * 4, f"{what}: row {row} is not empty")
        expect(reader.read_score(view, row) == (0, 0), f"{what}: row {row} keeps score pegs")
    expect(not reader.check_field_ready(view), f"{what}: check field shows ready on an empty row")


def new_screenshot(folder, count_before, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        shots = sorted(glob.glob(os.path.join(folder, "ZRshot*.jpg")))
        if len(shots) > count_before:
            time.sleep(0.3)  # let the writer finish the file
            return shots
        time.sleep(0.1)
    raise Failure("F12 wrote no screenshot")


def screenshot_size(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split())


def scenario_play(args):
    game = Game(args, os.path.join(args.work, "play"), [(args.exe, "Quintorella.exe"), (args.pack, "ZR.qdf")])
    try:
        window = Window()
        start = window.view()
        reader = BoardReader(start)
        fresh_board(reader, start, "at start")
        expect(not reader.help_shown(start), "help plate shown at start")

        # A row filled peg by peg: the check field turns ready with the fourth peg; Enter before
        # that changes nothing.
        first = (2, 5, 3, 7)
        place_guess(window, reader, 12, first[:3], check_each=True)
        window.key("Return")
        view = window.view()
        expect(reader.read_row(view, 12) == [2, 5, 3, CURRENT_EMPTY], "Enter on an incomplete row changed it")
        expect(reader.read_score(view, 12) == (0, 0), "Enter on an incomplete row scored it")
        place_guess(window, reader, 12, first, check_each=True)
        answer, view = score_row(window, reader, 12)
        expect(reader.read_row(view, 12) == list(first), "the scored row lost its pegs")
        expect(reader.read_row(view, 11) == [CURRENT_EMPTY] * 4, "play did not move up to row 11")
        expect(sum(answer) <= 4, f"impossible score {answer}")
        expect(not reader.check_field_ready(view), "check field ready on the new empty row")

        # Right button picks colours off the board; an empty hole picks "no colour", which then
        # empties the hole it is put into.
        window.click_cell(1, 15, button=3)
        window.click_cell(0, 14)
        expect(reader.read_hole(window.view(), 0, 14) == first[1], "right-click did not pick the colour of row 12")
        window.click_cell(2, 3, button=3)
        window.click_cell(0, 14)
        expect(reader.read_hole(window.view(), 0, 14) == CURRENT_EMPTY, "an empty hole picked up a colour")

        # F1 toggles the help plate.
        window.key("F1")
        expect(reader.help_shown(window.view()), "F1 did not show the help plate")
        window.key("F1")
        expect(not reader.help_shown(window.view()), "F1 did not hide the help plate")

        # F12 saves numbered screenshots while the game goes on.
        window.key("F12")
        shots = new_screenshot(game.folder, 0)
        window.key("F12")
        shots = new_screenshot(game.folder, 1)
        expect([os.path.basename(s) for s in shots] == ["ZRshot0000.jpg", "ZRshot0001.jpg"], f"screenshots {shots}")
        for shot in shots:
            expect(screenshot_size(shot) == (160, 576), f"{shot} is not a 160 x 576 picture")
        pick_from_palette(window, 4)
        window.click_cell(1, 14)
        expect(reader.read_hole(window.view(), 1, 14) == 4, "the game did not go on after F12")

        # F2 and the new-game plate start over.
        window.key("F2")
        fresh_board(reader, window.view(), "after F2")
        pick_from_palette(window, 6)
        window.click_cell(3, 15)
        expect(reader.read_hole(window.view(), 3, 15) == 6, "peg not placed")
        window.click(80, 16)
        fresh_board(reader, window.view(), "after the new-game plate")

        # The quit plate and Escape open the quit screen; Escape goes back to the same game.
        place_guess(window, reader, 12, (1, 1, 0, 0))
        before = window.view()
        window.click(80, 48)
        expect(reader.quit_screen_shown(window.view()), "the quit plate did not open the quit screen")
        window.key("Escape")
        after = window.view()
        expect(not reader.quit_screen_shown(after), "Escape did not leave the quit screen")
        expect(after.region_difference(before, 0, 0, 160, 576) <= 8, "the game changed behind the quit screen")

        # A whole game, deduced from the score pegs read off the screen.
        window.key("F2")
        solver = Solver()
        row, solved = 12, None
        while row >= 0 and solved is None:
            guess = solver.next_guess()
            place_guess(window, reader, row, guess)
            answer, view = score_row(window, reader, row)
            expect(reader.read_row(view, row) == list(guess), f"row {row} reads {reader.read_row(view, row)}, placed {guess}")
            solver.record(guess, answer)
            if answer == (4, 0):
                solved = guess
            row -= 1
        expect(solved is not None, "the code was not found in 13 rows")
        over = window.view()
        expect(reader.read_secret(over) == list(solved), f"row 2 shows {reader.read_secret(over)}, the code is {solved}")
        print(f"code {solved} found in {12 - row} rows", flush=True)

        # After the game is over holes take no pegs; the quit screen still comes and goes.
        current = row if row >= 0 else 12  # scoring the top row wraps play round to row 12
        pick_from_palette(window, 0)
        window.click_cell(0, current + 3)
        window.click_cell(1, 3)
        over_after = window.view()
        expect(over_after.region_difference(over, 0, 64, 160, 512) <= 8, "a hole changed after the game was over")
        window.key("Escape")
        expect(reader.quit_screen_shown(window.view()), "Escape did not open the quit screen")
        window.key("Escape")
        back = window.view()
        expect(back.region_difference(over_after, 0, 0, 160, 576) <= 8, "the game changed behind the quit screen")
        window.key("Escape")
        window.key("Return")
        code = game.wait(20)
        expect(code == 0, f"quitting ended the program with code {code}")
    finally:
        game.stop()


def scenario_close(args):
    game = Game(args, os.path.join(args.work, "close"), [(args.exe, "Quintorella.exe"), (args.pack, "ZR.qdf")])
    try:
        window = Window()
        close_window(window.id)
        code = game.wait(20)
        expect(code == 0, f"closing the window ended the program with code {code}")
    finally:
        game.stop()


def expect_pack_error(args, name, pack_bytes):
    files = [(args.exe, "Quintorella.exe")]
    folder = os.path.join(args.work, name)
    if pack_bytes is not None:
        staged = os.path.join(args.work, name + ".qdf")
        with open(staged, "wb") as f:
            f.write(pack_bytes)
        files.append((staged, "ZR.qdf"))
    game = Game(args, folder, files)
    try:
        box = find_window("Runtime Error", timeout=60)
        expect(game.process.poll() is None, "the program ended before its message was answered")
        press_key(box, "Return")
        code = game.wait(20)
        expect(code == 1, f"the program ended with code {code} after the message")
    finally:
        game.stop()


def scenario_missing_pack(args):
    expect_pack_error(args, "missing-pack", None)


def scenario_damaged_pack(args):
    with open(args.pack, "rb") as f:
        pack = f.read()
    expect_pack_error(args, "truncated-pack", pack[: len(pack) // 2])
    expect_pack_error(args, "not-a-pack", b"this is not a resource pack\n" * 8)
    # A well-formed pack whose peg picture is not a picture.
    junk = os.path.join(args.work, "junk-pictures")
    shutil.rmtree(junk, ignore_errors=True)
    os.makedirs(junk)
    with open(os.path.join(junk, "PINS.TGA"), "wb") as f:
        f.write(b"\x00\x01\x02 no picture here " * 40)
    staged = os.path.join(args.work, "bad-picture.qdf")
    subprocess.run([args.pack_tool, "create", staged, "PINS.TGA"], cwd=junk, check=True)
    with open(staged, "rb") as f:
        expect_pack_error(args, "bad-picture", f.read())


SCENARIOS = {
    "play": scenario_play,
    "close": scenario_close,
    "missing-pack": scenario_missing_pack,
    "damaged-pack": scenario_damaged_pack,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--pack-tool", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("DISPLAY is not set")
    os.makedirs(args.work, exist_ok=True)
    try:
        SCENARIOS[args.scenario](args)
    except AssertionError as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        if Screen.last is not None:
            path = os.path.join(args.work, f"{args.scenario}-last-capture.ppm")
            Screen.last.save_ppm(path)
            print(f"the last capture of the window is {path}", file=sys.stderr)
        return 1
    print(f"{args.scenario}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
