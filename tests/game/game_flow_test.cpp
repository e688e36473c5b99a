// Game flow over the board: new games, the secret drawn from the generator, incomplete rows,
// moving up the board, winning, and the wrap after the top row.
#include <gtest/gtest.h>

#include <random>

#include "ardelix/time.h"
#include "rules/game_board.h"

namespace {

// Drives a board through single turns and whole games and compares the outcome with expected
// values or a second board. Most cases place a secret with BoardWithCode, then let PlayRow write a
// guess into the row currentRow points at and score it, which moves the pointer from 12 down
// towards 0. SameBoard compares the secret, pointer, selected colour, end flag and every row, so
// one call can show that nothing changed. The secret tests reseed the shared generator and follow
// it with a reference generator started from the same seed.
bool SameBoard(const GameBoard& a, const GameBoard& b) {
    if (a.secretCode != b.secretCode || a.currentRow != b.currentRow ||
        a.selectedColor != b.selectedColor || a.gameOver != b.gameOver)
        return false;
    for (int r = 0; r < BOARD_ROWS; ++r) {
        const BoardRow& x = a.boardRows[r];
        const BoardRow& y = b.boardRows[r];
        if (x.pegs != y.pegs || x.whites != y.whites || x.blacks != y.blacks) return false;
    }
    return true;
}

// Everything but the secret keeps its default, so play starts at row 12 with empty rows.
GameBoard BoardWithCode(SecretCode code) {
    GameBoard board;
    board.secretCode = code;
    return board;
}

// Scoring moves currentRow on, so repeated calls fill successive rows. The index is not checked
// here, so currentRow must be on the board.
void PlayRow(GameBoard& board, SecretCode guess) {
    board.boardRows[board.currentRow].pegs = guess;
    ScoreCurrentRow(board);
}

}  // namespace

// Reads the global board, so it holds only while nothing else in the process has changed it first.
TEST(GameFlow, ProgramStartState) {
    EXPECT_EQ(gameBoard.currentRow, 12);
    EXPECT_EQ(gameBoard.selectedColor, EMPTY_PEG);
    EXPECT_FALSE(gameBoard.gameOver);
    for (const BoardRow& row : gameBoard.boardRows) {
        EXPECT_EQ(row.pegs, (std::array<int32_t, 4>{EMPTY_PEG, EMPTY_PEG, EMPTY_PEG, EMPTY_PEG}));
        EXPECT_EQ(row.blacks + row.whites, 0);
    }
}

TEST(GameFlow, SecretIsFourDrawsInHoleOrder) {
    SeedRandom(2024u);
    std::mt19937 reference(2024u);
    // The generator is not reseeded between games. One extra or missing draw would shift every
    // later comparison.
    for (int game = 0; game < 200; ++game) {
        SecretCode code = GenerateSecretCode();
        for (int hole = 0; hole < PEGS_PER_ROW; ++hole)
            ASSERT_EQ(code[hole], static_cast<int32_t>(reference() % 8));
    }
}

TEST(GameFlow, NewGameClearsEverythingButTheCarriedColour) {
    GameBoard board = BoardWithCode({1, 1, 1, 1});
    PlayRow(board, {1, 1, 1, 1});
    ASSERT_TRUE(board.gameOver);
    board.selectedColor = 6;
    SeedRandom(31u);
    std::mt19937 reference(31u);
    StartNewGame(board);

    // A default board already has row 12, no end flag and empty rows; only the secret and the
    // carried colour need filling in.
    GameBoard expected;
    for (int32_t& peg : expected.secretCode)
        peg = static_cast<int32_t>(reference() % 8);
    expected.selectedColor = 6;
    EXPECT_TRUE(SameBoard(board, expected));
}

TEST(GameFlow, ClearBoardEmptiesRowsOnly) {
    GameBoard board = BoardWithCode({0, 1, 2, 3});
    // This guess scores two blacks and two whites, so there are counts to clear as well as pegs.
    PlayRow(board, {0, 1, 3, 2});
    PlayRow(board, {4, 4, 4, 4});
    ClearBoard(board);
    GameBoard expected = BoardWithCode({0, 1, 2, 3});
    // Two plays moved the pointer from 12 to 10, and clearing must leave it there.
    expected.currentRow = 10;
    EXPECT_TRUE(SameBoard(board, expected));
}

TEST(GameFlow, IncompleteRowsChangeNothing) {
    const SecretCode incomplete[] = {
        {EMPTY_PEG, EMPTY_PEG, EMPTY_PEG, EMPTY_PEG},
        {0, 1, 2, EMPTY_PEG},
        {EMPTY_PEG, 1, 2, 3},
        {0, 9, 2, 3},   // not a colour
        {0, 1, -1, 3},  // not a colour
    };
    // Row 0 matters because scoring it would also wrap the pointer and end the game.
    for (int32_t row : {12, 7, 0}) {
        for (const SecretCode& pegs : incomplete) {
            GameBoard board = BoardWithCode({0, 1, 2, 3});
            board.currentRow = row;
            board.boardRows[row].pegs = pegs;
            GameBoard before = board;
            ScoreCurrentRow(board);
            EXPECT_TRUE(SameBoard(board, before)) << "row " << row;
        }
    }
}

TEST(GameFlow, PlayMovesUpAndAWinEndsTheGame) {
    GameBoard board = BoardWithCode({5, 6, 7, 0});
    PlayRow(board, {0, 5, 6, 7});
    EXPECT_EQ(board.currentRow, 11);
    EXPECT_FALSE(board.gameOver);
    // The guess holds all four colours, each one hole off, hence four whites.
    EXPECT_EQ(board.boardRows[12].whites, 4);
    PlayRow(board, {5, 6, 7, 0});
    // The winning row still moves the pointer on, from 11 to 10.
    EXPECT_EQ(board.currentRow, 10);
    EXPECT_TRUE(board.gameOver);
    EXPECT_EQ(board.boardRows[11].blacks, 4);
}

TEST(GameFlow, TopRowWithoutAWinWrapsAndEnds) {
    GameBoard board = BoardWithCode({1, 2, 3, 4});
    // Twelve misses use up rows 12 to 1; the thirteenth is played on row 0.
    for (int row = 12; row >= 1; --row) {
        PlayRow(board, {1, 2, 3, 5});
        ASSERT_FALSE(board.gameOver) << "after row " << row;
    }
    ASSERT_EQ(board.currentRow, 0);
    PlayRow(board, {1, 2, 3, 5});
    EXPECT_TRUE(board.gameOver);
    EXPECT_EQ(board.currentRow, 12);
    EXPECT_EQ(board.boardRows[0].blacks, 3);
}

TEST(GameFlow, TopRowWithAWinAlsoEnds) {
    GameBoard board = BoardWithCode({1, 2, 3, 4});
    for (int i = 0; i < 12; ++i)
        PlayRow(board, {4, 3, 2, 1});
    ASSERT_EQ(board.currentRow, 0);
    ASSERT_FALSE(board.gameOver);
    PlayRow(board, {1, 2, 3, 4});
    EXPECT_TRUE(board.gameOver);
    EXPECT_EQ(board.currentRow, 12);
    EXPECT_EQ(board.boardRows[0].blacks, 4);
}

// A row pointer outside the board is left alone rather than indexing past the rows.
TEST(GameFlow, CurrentRowOutsideTheBoardIsIgnored) {
    for (int32_t row : {-1, 13, 1000}) {
        GameBoard board = BoardWithCode({1, 2, 3, 4});
        // Set by hand and scored directly, because PlayRow would itself index the rows with this
        // value.
        board.currentRow = row;
        GameBoard before = board;
        ScoreCurrentRow(board);
        EXPECT_TRUE(SameBoard(board, before)) << row;
    }
}
