// Reference-grid arithmetic of the game screen; see layout.h.
#include "layout.h"

#include "ardelix/images.h"

namespace {

// Turns reference-grid units into screen pixels and derives cell centres, boxes, hit tests and
// score-peg positions from them. Each length is truncated separately and then added up in whole
// pixels, so drawing and mouse tests agree only while both go through these functions.
int32_t ScaleAxis(int32_t size, int32_t v, int32_t reference) {
    // Both operands are converted first because an integer division would give 0 for every v below
    // the reference.
    const float ratio = static_cast<float>(v) / static_cast<float>(reference);
    // The product is rounded to single precision before truncation. The volatile store forces
    // that rounding on x87 builds too, where 160 × (112 ÷ 160) would otherwise truncate to 111.
    volatile float product = static_cast<float>(size) * ratio;
    return static_cast<int32_t>(product);
}

}  // namespace

// Entry i holds colour i, at column i % 4 and row 16 + i / 4.
const std::array<PaletteSlot, 8> paletteSlots = {{
    {0, 0, 16},
    {1, 1, 16},
    {2, 2, 16},
    {3, 3, 16},
    {4, 0, 17},
    {5, 1, 17},
    {6, 2, 17},
    {7, 3, 17},
}};

int32_t ScaleX(const ScreenSize& screen, int32_t v) {
    return ScaleAxis(screen.width, v, REFERENCE_WIDTH);
}

int32_t ScaleY(const ScreenSize& screen, int32_t v) {
    return ScaleAxis(screen.height, v, REFERENCE_HEIGHT);
}

int32_t CellCentreX(const ScreenSize& screen, int32_t column) {
    return ScaleX(screen, CELL_UNITS / 2) + column * ScaleX(screen, CELL_UNITS);
}

int32_t CellCentreY(const ScreenSize& screen, int32_t row) {
    // Multiplies the truncated cell height, so rows stay evenly spaced but drift from direct
    // scaling: at height 480, row 17 is centred at 13 + 17 * 26 = 455, not 466.
    return ScaleY(screen, CELL_UNITS / 2) + row * ScaleY(screen, CELL_UNITS);
}

CellBox GetCellBox(const ScreenSize& screen, int32_t column, int32_t row) {
    // The half cell subtracted equals the one in the centre, so the left edge is exactly column *
    // cell width and neighbouring boxes leave no gap.
    return CellBox{CellCentreX(screen, column) - ScaleX(screen, CELL_UNITS / 2),
                   CellCentreY(screen, row) - ScaleY(screen, CELL_UNITS / 2),
                   ScaleX(screen, CELL_UNITS), ScaleY(screen, CELL_UNITS)};
}

bool MouseHitsCell(const ScreenSize& screen, int32_t mouseX, int32_t mouseY, int32_t column,
                   int32_t row) {
    const CellBox cell = GetCellBox(screen, column, row);
    return RectanglesIntersect(mouseX, mouseY, ScaleX(screen, 2), ScaleY(screen, 2), cell.x, cell.y,
                               cell.width, cell.height);
}

bool MouseInNewGameStrip(const ScreenSize& screen, int32_t mouseY) {
    return mouseY < ScaleY(screen, CELL_UNITS);
}

bool MouseInQuitStrip(const ScreenSize& screen, int32_t mouseY) {
    return ScaleY(screen, CELL_UNITS) <= mouseY && mouseY <= ScaleY(screen, 2 * CELL_UNITS);
}

ScreenPoint ScorePegSlot(const ScreenSize& screen, int32_t gridRow, int32_t k) {
    // Even k is left, odd k right: at width 640, 576 - 32 = 544 and 544 + 64 = 608.
    const int32_t x =
        CellCentreX(screen, SCORE_COLUMN) - ScaleX(screen, 8) + (k % 2) * ScaleX(screen, 16);
    const int32_t y = k < 2 ? CellCentreY(screen, gridRow) - ScaleY(screen, 8)
                            : CellCentreY(screen, gridRow) + ScaleY(screen, 8);
    return ScreenPoint{x, y};
}
