#!/usr/bin/env python3
"""The platform saying no during a scripted Quintorella session: the game built with the fault
agent plays the same short session once undisturbed and then once per failure the sweep plans,
through its window with real pointer and key input: a row of four pegs placed and scored, a
screenshot (F12), a new game (F2), one more peg, and the window closed. The fault test program
plans the failures from the undisturbed run's record (which calls the session made, how often)
and checks every run's record against its failure, with what this driver saw added to it: whether
the board came up, whether the peg placed after the failure shows, and how the program ended.

  game_session_faults.py --exe Quintorella_faults.exe --pack ZR.qdf --checker faults_programs.exe
                         --wine-run scripts/wine-run --work DIR

DISPLAY must name the display Wine runs on (see tests/game/play/run-on-display). With
ARDELIX_FAULT_SWEEP=full the plan has more k and results for each call (scripts/faults game).
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game", "play"))

from board_reader import BoardReader  # noqa: E402
from quintorella_play import Failure, Window, pick_from_palette, place_guess  # noqa: E402
from x11_driver import close_window, find_window, stop_process  # noqa: E402

SESSION_SECONDS = 120  # the longest a session may take before it counts as hung


def windows_path(path):
    return "Z:" + os.path.abspath(path)


def play_session(process):
    """The scripted session; the values it saw, for the record. A window that goes away (the game
    gave up, or crashed) ends the session early; the record says why."""
    seen = {"board": 0, "works": 0}
    deadline = time.monotonic() + 60
    while process.poll() is None and time.monotonic() < deadline:
        try:
            find_window("Quintorella", timeout=1)
            break
        except TimeoutError:
            pass
    try:
        window = Window()
        seen["board"] = 1
        reader = BoardReader(window.view())
        place_guess(window, reader, 12, (2, 5, 3, 7))
        window.key("Return")
        window.key("F12")
        time.sleep(0.5)
        window.key("F2")
        pick_from_palette(window, 6)
        window.click_cell(3, 15)
        seen["works"] = int(reader.read_hole(window.view(), 3, 15) == 6)
        if process.poll() is None:
            close_window(window.id)
    except (Failure, TimeoutError, RuntimeError, subprocess.TimeoutExpired) as stopped:
        seen["driver"] = " ".join(str(stopped).split())
    return seen


def run_session(args, name, plan):
    """One session in a fresh folder; the path of its record, with the driver's values added."""
    folder = os.path.join(args.work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copyfile(args.exe, os.path.join(folder, "Quintorella.exe"))
    shutil.copyfile(args.pack, os.path.join(folder, "ZR.qdf"))
    record = os.path.join(args.work, name + ".txt")
    if os.path.exists(record):
        os.remove(record)
    environment = dict(os.environ, ARDELIX_FAULT_REPORT=windows_path(record), ARDELIX_FAULT_PLAN=plan)
    process = subprocess.Popen([args.wine_run, "--timeout", str(SESSION_SECONDS + 30), "Quintorella.exe"],
                               cwd=folder, env=environment)
    start = time.monotonic()
    seen = {"board": 0, "works": 0}
    try:
        seen = play_session(process)
        code = process.wait(timeout=max(10, SESSION_SECONDS - (time.monotonic() - start)))
    except subprocess.TimeoutExpired:
        code = -1
    finally:
        stop_process(process)
    with open(record, "a", encoding="utf-8") as f:
        for key, value in seen.items():
            f.write(f"{key} {value}\n")
        f.write(f"exitCode {code}\n")
    shutil.rmtree(folder, ignore_errors=True)
    return record


def checker(args, test, environment):
    return subprocess.run([args.wine_run, "--timeout", "300", args.checker, f"--gtest_filter=GameSessionFaults.{test}"],
                          env=dict(os.environ, **environment)).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--exe", "--pack", "--checker", "--wine-run", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("DISPLAY is not set")
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)

    clean = run_session(args, "clean", "")
    plan_path = os.path.join(args.work, "plan.txt")
    if checker(args, "Plan", {"ARDELIX_GAME_CLEAN_RECORD": windows_path(clean),
                              "ARDELIX_GAME_PLAN": windows_path(plan_path)}) != 0:
        return 1
    with open(plan_path, encoding="utf-8") as f:
        plan = [line.strip() for line in f if line.strip()]
    print(f"{len(plan)} sessions planned", flush=True)
    for number, schedule in enumerate(plan):
        started = time.monotonic()
        run_session(args, f"run{number:03}", schedule)
        print(f"  {schedule} ({time.monotonic() - started:.0f} s)", flush=True)
    return checker(args, "Check", {"ARDELIX_GAME_PLAN": windows_path(plan_path),
                                   "ARDELIX_GAME_RECORDS": windows_path(args.work)})


if __name__ == "__main__":
    sys.exit(main())
