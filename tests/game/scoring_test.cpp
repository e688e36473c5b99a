// Scoring a row: the worked example and edge cases as a table, and random codes and guesses
// against an independent count of blacks and whites by colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "rules/game_board.h"

namespace {

struct Score {
    int32_t blacks;
    int32_t whites;
};

// Scores one guess as the bottom row of a fresh board.
Score ScoreGuess(const SecretCode& code, const SecretCode& guess) {
    GameBoard board;
    board.secretCode = code;
    board.boardRows[FIRST_ROW].pegs = guess;
    ScoreCurrentRow(board);
    return {board.boardRows[FIRST_ROW].blacks, board.boardRows[FIRST_ROW].whites};
}

// Blacks: same colour in the same hole. Whites: for each colour the pegs the code and the guess
// have in common, less the blacks.
Score CountByColour(const SecretCode& code, const SecretCode& guess) {
    Score score = {0, 0};
    for (int i = 0; i < PEGS_PER_ROW; ++i)
        score.blacks += code[i] == guess[i];
    int32_t common = 0;
    for (int32_t colour = 0; colour < PEG_COLORS; ++colour) {
        common += std::min(std::count(code.begin(), code.end(), colour),
                           std::count(guess.begin(), guess.end(), colour));
    }
    score.whites = common - score.blacks;
    return score;
}

}  // namespace

TEST(Scoring, KnownRows) {
    struct Case {
        SecretCode code, guess;
        int32_t blacks, whites;
    };
    const Case cases[] = {
        {{3, 3, 1, 5}, {3, 1, 3, 3}, 1, 2},  // the worked example
        {{2, 7, 0, 5}, {2, 7, 0, 5}, 4, 0}, {{0, 0, 0, 0}, {0, 1, 1, 1}, 1, 0},
        {{1, 2, 3, 4}, {4, 3, 2, 1}, 0, 4}, {{0, 1, 2, 3}, {4, 5, 6, 7}, 0, 0},
        {{1, 1, 2, 2}, {2, 2, 1, 1}, 0, 4}, {{1, 1, 2, 3}, {1, 2, 1, 3}, 2, 2},
        {{5, 5, 5, 6}, {6, 5, 5, 5}, 2, 2}, {{7, 0, 0, 0}, {0, 7, 7, 7}, 0, 2},
    };
    for (const Case& c : cases) {
        Score score = ScoreGuess(c.code, c.guess);
        EXPECT_EQ(score.blacks, c.blacks)
            << c.code[0] << c.code[1] << c.code[2] << c.code[3] << " / " << c.guess[0] << c.guess[1]
            << c.guess[2] << c.guess[3];
        EXPECT_EQ(score.whites, c.whites)
            << c.code[0] << c.code[1] << c.code[2] << c.code[3] << " / " << c.guess[0] << c.guess[1]
            << c.guess[2] << c.guess[3];
    }
}

TEST(Scoring, AgreesWithACountByColour) {
    std::mt19937 random(77);
    for (int i = 0; i < 50000; ++i) {
        SecretCode code, guess;
        // Few colours make repeats, the hard case, common.
        int32_t colours = (i % 2) ? PEG_COLORS : 3;
        for (int32_t& peg : code)
            peg = static_cast<int32_t>(random() % colours);
        for (int32_t& peg : guess)
            peg = static_cast<int32_t>(random() % colours);
        Score score = ScoreGuess(code, guess);
        Score expected = CountByColour(code, guess);
        ASSERT_EQ(score.blacks, expected.blacks) << i;
        ASSERT_EQ(score.whites, expected.whites) << i;
    }
}
