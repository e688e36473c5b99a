"""Real input and screen capture on an X display, for driving the game under Wine.

Everything goes through the X server the way a player's input would: xdotool moves the pointer,
holds buttons and keys for a few frames (the game polls its input once per frame), and the
screen is read back with ImageMagick's import. Closing a window sends the WM_DELETE_WINDOW
message a window manager would send.
"""

import ctypes
import subprocess
import time

HOLD_SECONDS = 0.3     # long enough for several frames to see a button or key held, even on a busy machine
SETTLE_SECONDS = 0.25  # frames needed after an input before the screen shows its effect


def xdotool(*args, timeout=30):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.strip()}")
    return result.stdout


def find_window(title, timeout=60):
    """Id of the visible top-level window whose name is exactly title, waiting for it to appear."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                capture_output=True, text=True, timeout=30)
        ids = [int(line) for line in result.stdout.split()]
        if ids:
            return ids[0]
        time.sleep(0.2)
    raise TimeoutError(f"no window named {title!r} appeared within {timeout} s")


def shell_values(command, *args):
    """The KEY=number lines an xdotool command prints with --shell, as a dict."""
    values = {}
    for line in xdotool(command, "--shell", *args).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values


def window_geometry(window):
    """(x, y, width, height) of the window on the root window."""
    values = shell_values("getwindowgeometry", window)
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


class Screen:
    """An RGB capture of one window (what the screen shows inside it)."""

    last = None  # the latest capture, kept to be saved when a check fails

    def __init__(self, data, width, height):
        self.data, self.width, self.height = data, width, height

    @classmethod
    def capture(cls, window):
        raise_window(window)
        _, _, width, height = window_geometry(window)
        data = subprocess.run(["import", "-silent", "-window", str(window), "-depth", "8", "rgb:-"],
                              capture_output=True, check=True, timeout=30).stdout
        if len(data) != width * height * 3:
            raise RuntimeError(f"window capture gave {len(data)} bytes for {width}x{height}")
        cls.last = cls(data, width, height)
        return cls.last

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height))
            f.write(self.data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def row_bytes(self, x0, x1, y):
        """The RGB bytes of pixels x0 <= x < x1 of row y."""
        start = (y * self.width + x0) * 3
        return self.data[start:start + (x1 - x0) * 3]

    def mean(self, x0, y0, x1, y1):
        """Mean colour of the pixels x0 <= x < x1, y0 <= y < y1."""
        total, count = [0, 0, 0], 0
        for y in range(y0, y1):
            for x in range(x0, x1):
                p = self.pixel(x, y)
                total[0] += p[0]
                total[1] += p[1]
                total[2] += p[2]
                count += 1
        return tuple(t / count for t in total)


def raise_window(window):
    """Brings the window above any other program's window on the display, so that captures show
    it and clicks reach it (there is no window manager to keep it in front)."""
    xdotool("windowraise", window)


def focus_window(window):
    """Gives the window the input focus, which makes it Wine's foreground window: the game reads
    its mouse buttons through DirectInput in foreground mode, which reports nothing otherwise."""
    xdotool("windowfocus", "--sync", window)


def pointer_position():
    """(x, y) of the pointer on the root window."""
    values = shell_values("getmouselocation")
    return values["X"], values["Y"]


def move_pointer(window, x, y):
    """Puts the pointer at (x, y) relative to the window's top-left corner. A pointer already
    there is left alone: xdotool's --sync waits for a motion that never comes (about 15 s) when
    the move does not change the position, as with two windows of one size at one place."""
    raise_window(window)
    focus_window(window)
    left, top, _, _ = window_geometry(window)
    if pointer_position() != (left + x, top + y):
        xdotool("mousemove", "--window", window, "--sync", x, y)


def click(window, x, y, button=1):
    move_pointer(window, x, y)
    time.sleep(0.08)
    xdotool("mousedown", button)
    time.sleep(HOLD_SECONDS)
    xdotool("mouseup", button)
    time.sleep(SETTLE_SECONDS)


def press_key(window, key):
    focus_window(window)
    xdotool("keydown", key)
    time.sleep(HOLD_SECONDS)
    xdotool("keyup", key)
    time.sleep(SETTLE_SECONDS)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def close_window(window):
    """Asks the window to close as a window manager does (WM_PROTOCOLS / WM_DELETE_WINDOW)."""
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


def stop_process(process):
    """Ends a program a test started and has not seen end: asked first, killed after 20 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
