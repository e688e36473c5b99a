// The reference grid scaled to the game's own 160 x 576 window and to other screen sizes: scale
// truncation, cell centres and boxes, the touching-edge hit test, the menu strips and the score
// slots. Expected values are worked out by hand from the grid's definition.
#include <gtest/gtest.h>

#include "layout.h"

namespace {

constexpr ScreenSize kGame{160, 576};
constexpr ScreenSize kWide{800, 600};
constexpr ScreenSize kDouble{320, 1152};

struct ScaleCase {
    ScreenSize screen;
    int32_t v;
    int32_t x;  // ScaleX(v)
    int32_t y;  // ScaleY(v)
};

TEST(Layout, ScaleTruncatesTheSinglePrecisionProduct) {
    const ScaleCase cases[] = {
        // One unit is one pixel in the game's window, including ratios that are not exact in
        // binary: 112 / 160 rounds below 0.7 but the single-precision product is exactly 112.
        {kGame, 2, 2, 2},
        {kGame, 8, 8, 8},
        {kGame, 16, 16, 16},
        {kGame, 32, 32, 32},
        {kGame, 64, 64, 64},
        {kGame, 112, 112, 112},
        {kGame, 128, 128, 128},
        {kGame, 160, 160, 160},
        {kGame, 512, 512, 512},
        {kGame, 0, 0, 0},
        // 800 x 600: 600 × 16/576 = 16.67 and 600 × 32/576 = 33.3 are cut, not rounded.
        {kWide, 2, 10, 2},
        {kWide, 16, 80, 16},
        {kWide, 32, 160, 33},
        {kWide, 64, 320, 66},
        {kWide, 512, 2560, 533},
        {kDouble, 16, 32, 32},
        {kDouble, 32, 64, 64},
        {kDouble, 512, 1024, 1024},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.width << "x" << c.screen.height << " v=" << c.v);
        EXPECT_EQ(ScaleX(c.screen, c.v), c.x);
        EXPECT_EQ(ScaleY(c.screen, c.v), c.y);
    }
}

TEST(Layout, CellCentresAndBoxes) {
    struct Case {
        ScreenSize screen;
        int32_t column, row;
        int32_t centreX, centreY;
        CellBox box;
    } cases[] = {
        {kGame, 0, 0, 16, 16, {0, 0, 32, 32}},
        {kGame, 4, 16, 144, 528, {128, 512, 32, 32}},
        {kGame, 3, 17, 112, 560, {96, 544, 32, 32}},
        {kGame, 2, 15, 80, 496, {64, 480, 32, 32}},
        // 800 x 600: rows are 33 pixels apart from a centre of 16, so the boxes tile without gaps.
        {kWide, 0, 0, 80, 16, {0, 0, 160, 33}},
        {kWide, 4, 17, 720, 577, {640, 561, 160, 33}},
        {kDouble, 1, 3, 96, 224, {64, 192, 64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height << " cell "
                                        << c.column << "," << c.row);
        EXPECT_EQ(CellCentreX(c.screen, c.column), c.centreX);
        EXPECT_EQ(CellCentreY(c.screen, c.row), c.centreY);
        const CellBox box = GetCellBox(c.screen, c.column, c.row);
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.y, c.box.y);
        EXPECT_EQ(box.width, c.box.width);
        EXPECT_EQ(box.height, c.box.height);
    }
}

TEST(Layout, HitTestCountsTouchingEdges) {
    struct Case {
        ScreenSize screen;
        int32_t x, y, column, row;
        bool hit;
    } cases[] = {
        // Cell (0, 16) covers x 0..32, y 512..544 at game size; the mouse box is 2 x 2 pixels.
        {kGame, 16, 528, 0, 16, true},
        {kGame, 32, 520, 0, 16, true},  // on the right border: hits this cell ...
        {kGame, 32, 520, 1, 16, true},  // ... and its neighbour
        {kGame, 33, 520, 0, 16, false},
        {kGame, -2, 520, 0, 16, true},  // the mouse box's right edge touches the left border
        {kGame, -3, 520, 0, 16, false},
        {kGame, 10, 510, 0, 16, true},  // the mouse box's bottom edge touches the top border
        {kGame, 10, 510, 0, 15, true},
        {kGame, 10, 509, 0, 16, false},
        {kGame, 10, 544, 0, 16, true},
        {kGame, 10, 545, 0, 16, false},
        {kGame, 10, 545, 0, 17, true},
        // The check field, column 4 of grid row 16.
        {kGame, 159, 575, 4, 16, false},
        {kGame, 150, 540, 4, 16, true},
        // 800 x 600: the mouse box is 10 x 2 pixels, cell (1, 3) is x 160..320, y 99..132.
        {kWide, 150, 120, 1, 3, true},
        {kWide, 149, 120, 1, 3, false},
        {kWide, 320, 132, 1, 3, true},
        {kWide, 321, 120, 1, 3, false},
        {kWide, 200, 97, 1, 3, true},
        {kWide, 200, 96, 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.width << "x" << c.screen.height << " mouse " << c.x << "," << c.y
                     << " cell " << c.column << "," << c.row);
        EXPECT_EQ(MouseHitsCell(c.screen, c.x, c.y, c.column, c.row), c.hit);
    }
}

TEST(Layout, MenuStripsSplitAtOneAndTwoCells) {
    struct Case {
        ScreenSize screen;
        int32_t y;
        bool newGame, quit;
    } cases[] = {
        {kGame, 0, true, false},   {kGame, 31, true, false},  {kGame, 32, false, true},
        {kGame, 64, false, true},  {kGame, 65, false, false}, {kGame, -5, true, false},
        {kWide, 32, true, false},  {kWide, 33, false, true},  {kWide, 66, false, true},
        {kWide, 67, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.width << "x" << c.screen.height << " y=" << c.y);
        EXPECT_EQ(MouseInNewGameStrip(c.screen, c.y), c.newGame);
        EXPECT_EQ(MouseInQuitStrip(c.screen, c.y), c.quit);
    }
}

TEST(Layout, ScorePegSlotsSitTwoOverTwoInTheScoreColumn) {
    struct Case {
        ScreenSize screen;
        int32_t gridRow, k;
        ScreenPoint p;
    } cases[] = {
        {kGame, 3, 0, {136, 104}}, {kGame, 3, 1, {152, 104}},  {kGame, 3, 2, {136, 120}},
        {kGame, 3, 3, {152, 120}}, {kGame, 15, 3, {152, 504}}, {kWide, 3, 0, {680, 107}},
        {kWide, 3, 3, {760, 123}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height << " row "
                                        << c.gridRow << " k " << c.k);
        const ScreenPoint p = ScorePegSlot(c.screen, c.gridRow, c.k);
        EXPECT_EQ(p.x, c.p.x);
        EXPECT_EQ(p.y, c.p.y);
    }
}

TEST(Layout, PaletteSlotsCoverEveryColourOnceInTheirOwnCells) {
    bool seen[8] = {};
    for (const PaletteSlot& slot : paletteSlots) {
        ASSERT_GE(slot.colour, 0);
        ASSERT_LT(slot.colour, 8);
        EXPECT_FALSE(seen[slot.colour]);
        seen[slot.colour] = true;
        // Only the clicked slot may answer a click in the middle of its cell.
        const ScreenPoint middle{CellCentreX(kGame, slot.column), CellCentreY(kGame, slot.row)};
        for (const PaletteSlot& other : paletteSlots)
            EXPECT_EQ(MouseHitsCell(kGame, middle.x, middle.y, other.column, other.row),
                      &other == &slot);
        EXPECT_FALSE(
            MouseHitsCell(kGame, middle.x, middle.y, CHECK_FIELD_COLUMN, CHECK_FIELD_GRID_ROW));
    }
}

}  // namespace
