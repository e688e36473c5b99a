// DrawBoard and DrawHelpOverlay: the board rows with their pegs and score pegs, the secret code or
// its cover, the check field, and the help plate with the controls and the frame rate.
#include "ardelix.h"
#include "asset_frames.h"
#include "rules/game_board.h"
#include "screens/screens.h"

namespace {

bool RowComplete(const BoardRow& row) {
    for (int32_t peg : row.pegs)
        if (peg >= EMPTY_PEG) return false;
    return true;
}

// Blacks first, then whites, in the four slots around the score cell (a row's counts add up to
// at most four: it is scored once).
void DrawScorePegs(const ScreenSize& screen, const BoardRow& row, int32_t gridRow) {
    int32_t slot = 0;
    for (int32_t i = 0; i < row.blacks; ++i, ++slot) {
        const ScreenPoint p = ScorePegSlot(screen, gridRow, slot);
        DrawImageFrame(gameAssets.smallPegs, p.x, p.y, BLACK_SCORE_FRAME);
    }
    for (int32_t i = 0; i < row.whites; ++i, ++slot) {
        const ScreenPoint p = ScorePegSlot(screen, gridRow, slot);
        DrawImageFrame(gameAssets.smallPegs, p.x, p.y, WHITE_SCORE_FRAME);
    }
}

}  // namespace

void DrawBoard() {
    const ScreenSize screen = CurrentScreen();
    if (gameBoard.gameOver) {
        for (int32_t i = 0; i < PEGS_PER_ROW; ++i)
            DrawImageFrame(gameAssets.bigPegs, CellCentreX(screen, i),
                           CellCentreY(screen, SECRET_GRID_ROW), gameBoard.secretCode[i]);
    } else {
        DrawImageFrame(gameAssets.menuStrip, 0, ScaleY(screen, 64), SECRET_COVER_MENU_FRAME);
    }

    for (int32_t r = 0; r < BOARD_ROWS; ++r) {
        const int32_t gridRow = r + FIRST_BOARD_GRID_ROW;
        const int32_t y = CellCentreY(screen, gridRow);
        if (r == gameBoard.currentRow) {
            for (int32_t c = 0; c < PEGS_PER_ROW; ++c)
                DrawImageFrame(gameAssets.bigPegs, CellCentreX(screen, c), y, CURRENT_ROW_FRAME);
            for (int32_t c = 0; c < PEGS_PER_ROW; ++c)
                DrawImageFrame(gameAssets.bigPegs, CellCentreX(screen, c), y, EMPTY_HOLE_FRAME);
        }
        const BoardRow& row = gameBoard.boardRows[r];
        for (int32_t c = 0; c < PEGS_PER_ROW; ++c)
            DrawImageFrame(gameAssets.bigPegs, CellCentreX(screen, c), y, row.pegs[c]);
        DrawScorePegs(screen, row, gridRow);
    }

    const bool ready = RowComplete(gameBoard.boardRows[gameBoard.currentRow]);
    DrawImageFrame(gameAssets.bigPegs, CellCentreX(screen, CHECK_FIELD_COLUMN),
                   CellCentreY(screen, CHECK_FIELD_GRID_ROW),
                   ready ? CHECK_READY_FRAME : CHECK_NOT_READY_FRAME);
}

void DrawHelpOverlay() {
    static const char* const kLines[] = {
        "F1 = Show Instrucions", "F2 = New Game",           "F12 = Screenshot", "LMB =  Put Color",
        "RMB =  Pick Color",     "ENTER =  Check Solution", "ESC =  Quit",
    };
    DrawImageFrame(gameAssets.helpPanel, 0, 0, 0);
    int32_t y = 0;
    for (const char* line : kLines) {
        DrawTextAt(0, y, line, 0, 0);
        y += 10;
    }
    DrawTextAt(0, 70, UnsignedToString(static_cast<uint32_t>(GetFramesPerSecond())) + " fps", 0, 0);
}
