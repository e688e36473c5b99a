#!/usr/bin/env python3
"""Measures what Quintorella costs while it sits idle under Wine: the CPU time of its process
(user + system, all threads, from /proc) over a stretch of untouched frames, and the game's own
frames-per-second count, read off the help plate (F1) where the game prints it every second.

  measure_idle_cpu.py --exe Quintorella.exe --pack ZR.qdf --digits fps-digits.exe
                      --wine-run scripts/wine-run --work DIR [--seconds 20]

The game runs twice: with Wine's default Direct3D set-up and the way scripts/play starts it.
DISPLAY must name the display Wine runs on (see tests/game/play/run-on-display). The figures are
printed together with the machine's load average, which they depend on.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "game", "play"))
from board_reader import GAME_HEIGHT, GAME_WIDTH, luminance  # noqa: E402
from x11_driver import Screen, move_pointer, press_key, window_geometry  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
TEXT_Y = 70  # where the game draws its fps line on the help plate
FPS_LINE = (0, 69, 40, 81)  # client rectangle of the count and " fps"


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def find_process(root, program, timeout=60):
    """The Wine process running `program` among the descendants of root."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pending = [root]
        while pending:
            pid = pending.pop()
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    command = f.read()
            except OSError:
                continue
            if program in command and b"wine-run" not in command and b"timeout" not in command:
                return pid
            pending.extend(children_of(pid))
        time.sleep(0.2)
    raise RuntimeError(f"no process runs {program.decode()}")


def find_window_of(pid, title, timeout=60):
    """The program's window, told from other programs' windows on the shared display by the
    process id that Wine gives the window."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", f"^{title}$"],
                                capture_output=True, text=True, timeout=30)
        ids = [int(line) for line in result.stdout.split()]
        if ids:
            return ids[0]
        time.sleep(0.2)
    raise RuntimeError(f"no window {title!r} appeared")


def client_origin_of(window, width, height):
    """Where a client area of width x height lies in the X window (see board_reader)."""
    _, _, outer_width, outer_height = window_geometry(window)
    border = (outer_width - width) // 2
    return border, outer_height - height - border


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def cpu_seconds(pid):
    """User + system time of the whole process (every thread) so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def thread_seconds(pid):
    """CPU seconds per thread name, to show where the time goes."""
    totals = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        totals[name] = totals.get(name, 0.0) + (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    return totals


def plate_luminance(screen, origin):
    """The help plate darkens the board's top-right corner, which holds no help text."""
    return luminance(screen.mean(origin[0] + 132, origin[1] + 4, origin[0] + 158, origin[1] + 92))


def show_help(window, origin, plain):
    """Presses F1 until the help plate is shown: other programs on the shared display may take
    the keyboard focus, or the pointer it follows, just when the key is pressed."""
    for _ in range(8):
        if plate_luminance(Screen.capture(window), origin) < 0.75 * plain:
            return
        move_pointer(window, origin[0] + 150, origin[1] + 566)
        press_key(window, "F1")
        time.sleep(0.5)
    raise RuntimeError("F1 did not show the help plate")


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def measure(pid, seconds):
    """CPU share of one core over `seconds` of wall time, and the per-thread split."""
    threads_before = thread_seconds(pid)
    cpu_before, wall_before = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    cpu_after, wall_after = cpu_seconds(pid), time.monotonic()
    threads_after = thread_seconds(pid)
    wall = wall_after - wall_before
    split = {name: (threads_after[name] - threads_before.get(name, 0.0)) / wall * 100 for name in threads_after}
    return (cpu_after - cpu_before) / wall * 100, split


def luminance_block(screen, left, top, width, height):
    values = []
    for y in range(top, top + height):
        for x in range(left, left + width):
            r, g, b = screen.pixel(x, y)
            values.append(0.299 * r + 0.587 * g + 0.114 * b)
    mean = sum(values) / len(values)
    centred = [v - mean for v in values]
    norm = sum(v * v for v in centred) ** 0.5 or 1.0
    return [v / norm for v in centred]


def fps_references(args):
    """The fps line for every count, drawn by tools/fps-digits in the game's font."""
    folder = os.path.join(args.work, "digits")
    os.makedirs(folder)
    shutil.copyfile(args.digits, os.path.join(folder, "fps-digits.exe"))
    tool = subprocess.Popen([args.wine_run, "--timeout", "120", "fps-digits.exe"], cwd=folder)
    try:
        pid = find_process(tool.pid, b"fps-digits.exe")
        window = find_window_of(pid, "fps-digits")
        left, top = client_origin_of(window, 640, 256)
        # Two equal captures with text in them: the first frames, or another program's window
        # passing over this one on the shared display, must not become the references.
        previous = None
        for _ in range(30):
            time.sleep(1)
            screen = Screen.capture(window)
            if screen.mean(left, top, left + 640, top + 256)[0] > 2 and previous == screen.data:
                break
            previous = screen.data
        else:
            raise RuntimeError("fps-digits showed no steady picture")
        screen.save_ppm(os.path.join(folder, "lines.ppm"))
    finally:
        stop(tool)
    x0, y0, x1, y1 = FPS_LINE
    return {n: luminance_block(screen, left + (n % 10) * 64 + x0, top + (n // 10) * 16 + 2 + y0 - TEXT_Y,
                               x1 - x0, y1 - y0)
            for n in range(150)}


def read_fps(window, origin, references, plain, work):
    """The count on the help plate's fps line (the reference line it correlates with best), or
    None when the capture does not show the plate (another program's key press may hide it)."""
    screen = Screen.capture(window)
    screen.save_ppm(os.path.join(work, "help-plate.ppm"))  # to check a doubtful reading by eye
    if plate_luminance(screen, origin) >= 0.75 * plain:
        return None
    x0, y0, x1, y1 = FPS_LINE
    shown = luminance_block(screen, origin[0] + x0, origin[1] + y0, x1 - x0, y1 - y0)
    scores = {n: sum(a * b for a, b in zip(shown, ref)) for n, ref in references.items()}
    best = max(scores, key=scores.get)
    return best, scores[best]


def measure_game(args, references, label, environment):
    """One run of the game: its CPU share while untouched, then the fps count it shows."""
    print(f"{label}:")
    # High priority, so that other programs on a busy machine take less of the game's time (the
    # X server and wineserver it waits on keep theirs: on a loaded machine the fps still drops).
    nice = ["nice", "-n", "-15"] if os.geteuid() == 0 else []
    game = subprocess.Popen(nice + [args.wine_run, "--timeout", str(int(args.seconds * 2 + 120)), "Quintorella.exe"],
                            cwd=args.work, env=environment)
    try:
        pid = find_process(game.pid, b"Quintorella.exe")
        window = find_window_of(pid, "Quintorella")
        origin = client_origin_of(window, GAME_WIDTH, GAME_HEIGHT)
        # The pointer rests over the board, away from every control; then nothing is touched.
        move_pointer(window, origin[0] + 150, origin[1] + 566)
        time.sleep(3)  # start-up and the first frames are not idle time

        load_before = load_average()
        try:
            idle, split = measure(pid, args.seconds)
        except FileNotFoundError:
            # Other programs on the shared display look for windows by title too, and may close it.
            print("  the game ended during the measurement")
            return
        print(f"  board idle for {args.seconds:.0f} s: CPU {idle:.1f} % of one core "
              f"(load average before {load_before}, after {load_average()})")
        for name, share in sorted(split.items(), key=lambda item: -item[1]):
            if share >= 0.5:
                print(f"    thread {name}: {share:.1f} %")

        # The count shown is the last whole second's; read it a few times over the next seconds.
        plain = plate_luminance(Screen.capture(window), origin)
        readings = []
        for _ in range(6):
            show_help(window, origin, plain)
            time.sleep(1.5)
            readings.append(read_fps(window, origin, references, plain, args.work))
        shown = ", ".join("unreadable (plate hidden)" if r is None else f"{r[0]} (match {r[1]:.2f})"
                          for r in readings)
        print(f"  frames per second shown on the help plate: {shown} (load average {load_average()})")
    finally:
        stop(game)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--digits", required=True, help="tools/fps-digits program")
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seconds", type=float, default=20.0)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("DISPLAY is not set")

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    references = fps_references(args)
    shutil.copyfile(args.exe, os.path.join(args.work, "Quintorella.exe"))
    shutil.copyfile(args.pack, os.path.join(args.work, "ZR.qdf"))
    # Wine's Direct3D runs a command-stream thread by default, which spin-waits for the next
    # command for far longer than a frame lasts: at 60 frames per second it never sleeps, however
    # the program waits. scripts/play turns that thread off; both ways are measured.
    default = {name: value for name, value in os.environ.items() if name != "WINE_D3D_CONFIG"}
    measure_game(args, references, "Wine's default Direct3D (command-stream thread on)", default)
    measure_game(args, references, "as scripts/play starts it (WINE_D3D_CONFIG=csmt=0x0)",
                 {**default, "WINE_D3D_CONFIG": "csmt=0x0"})
    return 0


if __name__ == "__main__":
    sys.exit(main())
