// The board and rules of the code-breaking game: the hidden code, the 13 rows of guesses with
// their black and white counts, and the scoring of a row. Platform-free so the rules are tested
// natively; the screens and input that operate the board live elsewhere in game/.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t PEG_COLORS = 8;  // colours 0..7
constexpr int32_t EMPTY_PEG = 8;   // an empty hole, and "no colour carried"
constexpr int32_t PEGS_PER_ROW = 4;
constexpr int32_t BOARD_ROWS = 13;  // row 0 at the top, play starts at the bottom row
constexpr int32_t FIRST_ROW = BOARD_ROWS - 1;

using SecretCode = std::array<int32_t, PEGS_PER_ROW>;

struct BoardRow {
    std::array<int32_t, PEGS_PER_ROW> pegs = {EMPTY_PEG, EMPTY_PEG, EMPTY_PEG, EMPTY_PEG};
    int32_t whites = 0;  // right colour in a wrong hole
    int32_t blacks = 0;  // right colour in the right hole
};

struct GameBoard {
    SecretCode secretCode = {0, 0, 0, 0};
    std::array<BoardRow, BOARD_ROWS> boardRows;
    int32_t currentRow = FIRST_ROW;     // the row being filled; moves up from 12 to 0
    int32_t selectedColor = EMPTY_PEG;  // colour carried with the mouse
    bool gameOver = false;              // code found or rows used up; the code is shown
};

// The game's one board.
extern GameBoard gameBoard;

// Four colours, each RandomInt(0, 8), drawn in hole order.
SecretCode GenerateSecretCode();
// Every row emptied and its counts zeroed.
void ClearBoard(GameBoard& board);
// A fresh game: cleared board, bottom row current, a new secret; the carried colour is kept.
void StartNewGame(GameBoard& board);
// Scores the current row if all four holes are filled and moves play up one row; ends the game
// when the code is found or the top row has been scored. An incomplete row changes nothing.
void ScoreCurrentRow(GameBoard& board);
