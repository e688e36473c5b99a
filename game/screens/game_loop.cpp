// RunGameLoop: one frame per turn of the loop - read the mouse and keys, apply the rules, draw the
// board, the palette and the carried peg, save a screenshot on F12, show the frame, pace.
#include "ardelix.h"
#include "asset_frames.h"
#include "rules/game_board.h"
#include "screens/screens.h"

namespace {

bool showHelp = false;

// Left button: menu fields, putting the carried colour into the current row, taking a colour
// from the palette, checking the row.
// Returns false when the player confirmed quitting.
bool ApplyPutAction(const ScreenSize& screen, int32_t mouseX, int32_t mouseY) {
    if (MouseInNewGameStrip(screen, mouseY)) StartNewGame(gameBoard);
    if (MouseInQuitStrip(screen, mouseY) && ShowQuitScreen()) return false;
    if (gameBoard.gameOver) return true;
    const int32_t gridRow = gameBoard.currentRow + FIRST_BOARD_GRID_ROW;
    for (int32_t hole = 0; hole < PEGS_PER_ROW; ++hole)
        if (MouseHitsCell(screen, mouseX, mouseY, hole, gridRow))
            gameBoard.boardRows[gameBoard.currentRow].pegs[hole] = gameBoard.selectedColor;
    for (const PaletteSlot& slot : paletteSlots)
        if (MouseHitsCell(screen, mouseX, mouseY, slot.column, slot.row))
            gameBoard.selectedColor = slot.colour;
    if (MouseHitsCell(screen, mouseX, mouseY, CHECK_FIELD_COLUMN, CHECK_FIELD_GRID_ROW))
        ScoreCurrentRow(gameBoard);
    return true;
}

// Right button: picking up a colour from the palette or from any hole of the board (an empty hole
// gives "no colour"). Works after the game is over too.
void ApplyPickAction(const ScreenSize& screen, int32_t mouseX, int32_t mouseY) {
    for (const PaletteSlot& slot : paletteSlots)
        if (MouseHitsCell(screen, mouseX, mouseY, slot.column, slot.row))
            gameBoard.selectedColor = slot.colour;
    for (int32_t row = 0; row < BOARD_ROWS; ++row)
        for (int32_t hole = 0; hole < PEGS_PER_ROW; ++hole)
            if (MouseHitsCell(screen, mouseX, mouseY, hole, row + FIRST_BOARD_GRID_ROW))
                gameBoard.selectedColor = gameBoard.boardRows[row].pegs[hole];
}

void DrawPaletteAndCarriedPeg(const ScreenSize& screen, int32_t mouseX, int32_t mouseY) {
    for (const PaletteSlot& slot : paletteSlots)
        DrawImageFrame(gameAssets.bigPegs, CellCentreX(screen, slot.column),
                       CellCentreY(screen, slot.row), slot.colour);
    if (gameBoard.selectedColor < EMPTY_PEG)
        DrawImageFrame(gameAssets.bigPegs, mouseX + ScaleX(screen, 16), mouseY + ScaleY(screen, 16),
                       gameBoard.selectedColor);
}

}  // namespace

void RunGameLoop() {
    ClearKeyState();
    ClearMouseButtons();
    ClearBoard(gameBoard);
    gameBoard.secretCode = GenerateSecretCode();
    showHelp = false;
    float accumulator = 0.0f;

    while (PumpFrame()) {
        const ScreenSize screen = CurrentScreen();
        const int32_t mouseX = GetMouseX();
        const int32_t mouseY = GetMouseY();

        ClearScreen();
        DrawImageFrame(gameAssets.background, 0, 0, 0);
        DrawImageFrame(gameAssets.menuStrip, 0, 0, NEW_GAME_MENU_FRAME);
        DrawImageFrame(gameAssets.menuStrip, 0, ScaleY(screen, 32), QUIT_MENU_FRAME);

        // The mouse has one release latch shared by every button mask. Asking for the right-button
        // mask first and the left-button mask second, every frame, is what makes a held left button
        // report on the mask-2 query and a held right button on the mask-1 query: the put action
        // follows the left button and the pick action the right one.
        if (MouseClicked(MouseRight) && !ApplyPutAction(screen, mouseX, mouseY)) return;
        if (MouseClicked(MouseLeft)) ApplyPickAction(screen, mouseX, mouseY);

        if (WasKeyHit(KeyEscape) && ShowQuitScreen()) return;
        if (WasKeyHit(KeyEnter) && !gameBoard.gameOver) ScoreCurrentRow(gameBoard);
        if (WasKeyHit(KeyF2)) StartNewGame(gameBoard);
        if (WasKeyHit(KeyF1)) showHelp = !showHelp;

        DrawBoard();
        DrawPaletteAndCarriedPeg(screen, mouseX, mouseY);
        if (WasKeyHit(KeyF12)) SaveScreenshotNumbered("ZRshot.jpg");
        if (showHelp) DrawHelpOverlay();
        PresentFrame();
        PaceFrame(accumulator);
    }
}
