// Where everything of the game lies on the screen: a reference grid of 160 x 576 units (5 columns
// by 18 rows of 32 x 32) scaled to the actual screen size, the cell boxes and the mouse hit test.
// Platform-free and given the screen size explicitly, so it is tested at any resolution.
#pragma once

#include <array>
#include <cstdint>

struct ScreenSize {
    int32_t width;
    int32_t height;
};

constexpr int32_t REFERENCE_WIDTH = 160;
constexpr int32_t REFERENCE_HEIGHT = 576;
constexpr int32_t GRID_COLUMNS = 5;
constexpr int32_t GRID_ROWS = 18;
constexpr int32_t CELL_UNITS = 32;

// Grid rows and columns with a fixed meaning.
constexpr int32_t NEW_GAME_GRID_ROW = 0;
constexpr int32_t QUIT_GRID_ROW = 1;
constexpr int32_t SECRET_GRID_ROW = 2;
constexpr int32_t FIRST_BOARD_GRID_ROW = 3;  // board row r lies at grid row r + 3
constexpr int32_t SCORE_COLUMN = 4;
constexpr int32_t CHECK_FIELD_COLUMN = 4;
constexpr int32_t CHECK_FIELD_GRID_ROW = 16;

// v reference units across / down as screen pixels: width × (v ÷ 160), the ratio in single
// precision, the product truncated toward zero (likewise with 576 and the height).
int32_t ScaleX(const ScreenSize& screen, int32_t v);
int32_t ScaleY(const ScreenSize& screen, int32_t v);

int32_t CellCentreX(const ScreenSize& screen, int32_t column);
int32_t CellCentreY(const ScreenSize& screen, int32_t row);

struct CellBox {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
// The 32 × 32-unit box around a cell's centre.
CellBox GetCellBox(const ScreenSize& screen, int32_t column, int32_t row);

// Whether the 2 × 2-unit mouse box at (mouseX, mouseY) touches the cell's box. Touching edges
// count, so a point on a border hits both neighbouring cells.
bool MouseHitsCell(const ScreenSize& screen, int32_t mouseX, int32_t mouseY, int32_t column,
                   int32_t row);

// The menu strips at the top: new game above 32 units, quit from 32 to 64 units inclusive.
bool MouseInNewGameStrip(const ScreenSize& screen, int32_t mouseY);
bool MouseInQuitStrip(const ScreenSize& screen, int32_t mouseY);

struct PaletteSlot {
    int32_t colour;
    int32_t column;
    int32_t row;
};
// Colours 0-3 in grid row 16, colours 4-7 in grid row 17, columns 0-3.
extern const std::array<PaletteSlot, 8> paletteSlots;

struct ScreenPoint {
    int32_t x;
    int32_t y;
};
// Centre of score-peg slot k (0..3) of the board row drawn at gridRow: two over two, around the
// centre of the score column.
ScreenPoint ScorePegSlot(const ScreenSize& screen, int32_t gridRow, int32_t k);
