// Scoring and game flow over GameBoard. Scoring marks matched pegs in working copies so that each
// peg of the guess and of the code takes part in at most one black or white.
#include "rules/game_board.h"

#include "ardelix/time.h"

namespace {

// Marks that can never equal a colour, nor each other.
constexpr int32_t USED_GUESS_PEG = 9;
constexpr int32_t USED_CODE_PEG = EMPTY_PEG;

bool IsComplete(const BoardRow& row) {
    for (int32_t peg : row.pegs) {
        if (peg < 0 || peg >= PEG_COLORS) return false;
    }
    return true;
}

void AddScore(BoardRow& row, const SecretCode& secret) {
    std::array<int32_t, PEGS_PER_ROW> guess = row.pegs;
    SecretCode code = secret;
    for (int i = 0; i < PEGS_PER_ROW; ++i) {
        if (guess[i] == code[i]) {
            ++row.blacks;
            guess[i] = USED_GUESS_PEG;
            code[i] = USED_CODE_PEG;
        }
    }
    for (int i = 0; i < PEGS_PER_ROW; ++i) {
        for (int j = 0; j < PEGS_PER_ROW; ++j) {
            if (guess[i] == code[j]) {
                ++row.whites;
                guess[i] = USED_GUESS_PEG;
                code[j] = USED_CODE_PEG;
            }
        }
    }
}

}  // namespace

GameBoard gameBoard;

SecretCode GenerateSecretCode() {
    SecretCode code;
    for (int32_t& peg : code)
        peg = RandomInt(0, PEG_COLORS);
    return code;
}

void ClearBoard(GameBoard& board) {
    for (BoardRow& row : board.boardRows)
        row = BoardRow();
}

void StartNewGame(GameBoard& board) {
    board.gameOver = false;
    ClearBoard(board);
    board.currentRow = FIRST_ROW;
    board.secretCode = GenerateSecretCode();
}

void ScoreCurrentRow(GameBoard& board) {
    if (board.currentRow < 0 || board.currentRow >= BOARD_ROWS)
        return;  // not a row: nothing to score
    if (IsComplete(board.boardRows[board.currentRow])) {
        AddScore(board.boardRows[board.currentRow], board.secretCode);
        --board.currentRow;
        if (board.currentRow < 0) {
            board.currentRow = FIRST_ROW;
            board.gameOver = true;  // all rows used
        }
    }
    // The row just scored sits below the current one; at the bottom row nothing has been scored.
    int32_t scoredRow = board.currentRow + 1;
    if (!board.gameOver && scoredRow < BOARD_ROWS &&
        board.boardRows[scoredRow].blacks == PEGS_PER_ROW) {
        board.gameOver = true;
    }
}
