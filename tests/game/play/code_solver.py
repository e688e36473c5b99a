"""A consistent-guess solver for the four-peg, eight-colour code: every guess is a code that would
have produced every answer seen so far, so the answers the game shows decide the next guess."""

import itertools

COLOURS = 8
HOLES = 4


def score(guess, code):
    """(blacks, whites): right colour in the right hole, right colour in a wrong hole."""
    blacks = sum(g == c for g, c in zip(guess, code))
    common = sum(min(guess.count(colour), code.count(colour)) for colour in set(guess))
    return blacks, common - blacks


class Solver:
    def __init__(self):
        self.candidates = list(itertools.product(range(COLOURS), repeat=HOLES))

    def next_guess(self):
        if len(self.candidates) == COLOURS ** HOLES:
            return (0, 0, 1, 2)  # a good opening: three colours, one repeated
        if not self.candidates:
            raise RuntimeError("no code is consistent with the answers read from the screen")
        return self.candidates[0]

    def record(self, guess, answer):
        self.candidates = [code for code in self.candidates if score(guess, code) == answer]
