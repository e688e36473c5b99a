"""Reads the game's state off the screen: the client area of its window is located on the root
window, and known cells of the 160 x 576 layout are sampled. Peg colours are told apart by
comparing with the palette the game draws itself, so the reader depends on the layout only, not
on the exact artwork."""

from x11_driver import Screen, window_geometry

GAME_WIDTH, GAME_HEIGHT = 160, 576
BACKDROP = (96, 57, 19)  # the colour the game clears its screen with
EMPTY = 8
CURRENT_EMPTY = "current-empty"  # an empty hole of the row being filled (with its marker)


def cell_centre(column, row):
    return 16 + 32 * column, 16 + 32 * row


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5


def luminance(c):
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


def client_origin(window):
    """Position of the client area inside the X window: the X window is the client area when
    Wine leaves the frame to a window manager (or there is none); otherwise Wine's own frame and
    caption surround it."""
    _, _, width, height = window_geometry(window)
    if (width, height) == (GAME_WIDTH, GAME_HEIGHT):
        return 0, 0
    border = (width - GAME_WIDTH) // 2
    return border, height - GAME_HEIGHT - border


class View:
    """One capture of the game's window, read in client coordinates."""

    def __init__(self, screen, origin):
        self.screen, self.origin = screen, origin

    def mean(self, x0, y0, x1, y1):
        ox, oy = self.origin
        return self.screen.mean(ox + x0, oy + y0, ox + x1, oy + y1)

    def patch(self, x, y, radius=1):
        return self.mean(x - radius, y - radius, x + radius + 1, y + radius + 1)

    def peg_signature(self, column, row):
        """The middle of a cell and a point 9 pixels below it: inside a peg both show its colour;
        an empty hole is dark in the middle with wood (or the row marker) around it."""
        x, y = cell_centre(column, row)
        return self.patch(x, y) + self.patch(x, y + 9)

    def score_slot_ring(self, grid_row, k):
        """Mean colour on a ring of radius 4 around score slot k: inside a score peg, outside the
        small hole of an empty slot."""
        x = 16 + 32 * 4 - 8 + (k % 2) * 16
        y = 16 + 32 * grid_row + (-8 if k < 2 else 8)
        points = [(x + dx, y + dy) for dx, dy in ((4, 0), (-4, 0), (0, 4), (0, -4), (3, 3), (-3, 3), (3, -3), (-3, -3))]
        colours = [self.patch(px, py, 0) for px, py in points]
        return tuple(sum(c[i] for c in colours) / len(colours) for i in range(3))

    def region_difference(self, other, x0, y0, x1, y1):
        """Largest per-channel difference between two captures over a client rectangle."""
        worst = 0
        for y in range(y0, y1):
            a = self.screen.row_bytes(self.origin[0] + x0, self.origin[0] + x1, self.origin[1] + y)
            b = other.screen.row_bytes(other.origin[0] + x0, other.origin[0] + x1, other.origin[1] + y)
            if a != b:
                worst = max(worst, max(abs(p - q) for p, q in zip(a, b)))
        return worst


class BoardReader:
    """Calibrated on the screen of a freshly started game: nothing placed, nothing carried."""

    def __init__(self, fresh):
        corner = fresh.patch(2, GAME_HEIGHT - 3, 1)
        if distance(corner, BACKDROP) > 12:
            raise AssertionError(f"the client area was not found: {corner} where the backdrop should be")
        self.classes = [(colour, fresh.peg_signature(colour % 4, 16 + colour // 4)) for colour in range(8)]
        self.classes.append((EMPTY, fresh.peg_signature(0, 3)))            # board row 0
        self.classes.append((CURRENT_EMPTY, fresh.peg_signature(0, 15)))   # board row 12, current
        for i, (a, sa) in enumerate(self.classes):
            for b, sb in self.classes[:i]:
                if distance(sa, sb) < 40:
                    raise AssertionError(f"pictures {a} and {b} look too much alike on screen")
        self.empty_slot = luminance(fresh.score_slot_ring(3, 0))
        self.plain_menu = fresh.mean(132, 4, 158, 92)

    def read_hole(self, view, column, grid_row):
        signature = view.peg_signature(column, grid_row)
        best = min(self.classes, key=lambda c: distance(c[1], signature))
        if distance(best[1], signature) > 60:
            raise AssertionError(f"cell ({column}, {grid_row}) shows nothing known: {signature}")
        return best[0]

    def read_row(self, view, board_row):
        """The four holes of a board row: colours, EMPTY, or CURRENT_EMPTY."""
        return [self.read_hole(view, c, board_row + 3) for c in range(4)]

    def read_secret(self, view):
        return [self.read_hole(view, c, 2) for c in range(4)]

    def read_score(self, view, board_row):
        """(blacks, whites) of a board row; the slots must hold blacks first, then whites."""
        kinds = []
        for k in range(4):
            lum = luminance(view.score_slot_ring(board_row + 3, k))
            if lum < self.empty_slot * 0.6:
                kinds.append("black")
            elif lum > self.empty_slot * 1.3:
                kinds.append("white")
            else:
                kinds.append("empty")
        blacks, whites = kinds.count("black"), kinds.count("white")
        if kinds != ["black"] * blacks + ["white"] * whites + ["empty"] * (4 - blacks - whites):
            raise AssertionError(f"score slots of row {board_row} are out of order: {kinds}")
        return blacks, whites

    def check_field_ready(self, view):
        x, y = cell_centre(4, 16)
        r, g, b = view.patch(x, y - 8)
        return g - (r + b) / 2 > 40

    def help_shown(self, view):
        """The help plate darkens the top-left 160 x 96 pixels; its right part holds no text."""
        return luminance(view.mean(132, 4, 158, 92)) < 0.75 * luminance(self.plain_menu)

    @staticmethod
    def quit_screen_shown(view):
        """The quit screen is the backdrop brown with the head picture in the middle; the game's
        own screen has the menu plates and the board where the brown would be."""
        for x0, y0, x1, y1 in ((0, 0, 160, 40), (0, 100, 160, 140), (0, 440, 160, 470)):
            if distance(view.mean(x0, y0, x1, y1), BACKDROP) > 6:
                return False
        return distance(view.patch(80, 288, 3), BACKDROP) > 40
