// Fonts on a real device: the default font, a face name that is no installed font file, centring
// arithmetic checked against the drawn pixels, the line height that ignores the text, slot reuse,
// the drawing colour, and handles that name no font.
#include "support/image_device_fixture.h"
#include "support/temp_folder.h"

namespace {

// Draws text on the back buffer and compares the box of lit pixels with what the measuring
// functions report. LitBounds counts any pixel that is not black, so the screen has to be cleared
// to black between two drawings that are measured apart. The selected font is shared state: tests
// select the default font, handle 1, before relying on it, and go back to it after deleting the
// font they had selected.
struct Bounds {
    int left = 10000, top = 10000, right = -1, bottom = -1;
};

// The box starts inside out, so the first lit pixel sets all four edges. They are inclusive, and a
// black screen leaves right at -1.
Bounds LitBounds() {
    const BackBufferPixels screen = ReadBackBuffer();
    Bounds b;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.At(x, y) != 0) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class Fonts : public ImageDevice {};

TEST_F(Fonts, DefaultFontIsSelectedAfterDeviceSetup) {
    SelectFont(1);
    EXPECT_GT(GetFontCharWidth(), 0);
    EXPECT_GT(GetFontLineHeight(), 0);
    EXPECT_GT(MeasureTextWidth("Courier"), MeasureTextWidth("C"));
}

TEST_F(Fonts, FaceNameIsPassedOnWithoutLoadingAFile) {
    TempWorkingFolder empty;  // no smalle.fon anywhere near
    const int32_t font = LoadFontFace("smalle.fon", 10, 0, 0, 0);
    ASSERT_NE(font, 0);
    SelectFont(font);
    EXPECT_GT(MeasureTextWidth("F1 = Show Instrucions"), 0u);
    SetDrawColorARGB(0xFFFFFFFF);
    DrawTextAt(10, 10, "F1 = Show Instrucions", 0, 0);
    const Bounds b = LitBounds();
    // Anti-aliasing may light one pixel beside the measured box.
    EXPECT_NEAR(b.left, 10, 1);
    EXPECT_GE(b.top, 9);
    // 11 is the start at x = 10 plus the one pixel of slack.
    EXPECT_LE(b.right, 11 + static_cast<int>(MeasureTextWidth("F1 = Show Instrucions")));
    DeleteFont(font);
    SelectFont(1);
}

TEST_F(Fonts, CentringMovesByHalfTheMeasuredSize) {
    SelectFont(1);
    SetDrawColorARGB(0xFFFFFFFF);
    const char* text = "Centred text";
    DrawTextAt(300, 200, text, 0, 0);
    const Bounds plain = LitBounds();
    ClearTo(0xFF000000);
    DrawTextAt(300, 200, text, 1, 0);
    const Bounds acrossX = LitBounds();
    ClearTo(0xFF000000);
    DrawTextAt(300, 200, text, 1, 1);
    const Bounds both = LitBounds();
    // The shift is a whole number of pixels, rounded down: a width of 101 would move the text by
    // 50.
    const int halfWidth = static_cast<int>(MeasureTextWidth(text) >> 1);
    const int halfHeight = static_cast<int>(MeasureTextHeight(text) >> 1);
    // Without this check, three empty screens would give equal boxes and the comparisons of
    // unmoved edges would pass on nothing.
    ASSERT_GE(plain.right, 0);
    EXPECT_EQ(plain.left - acrossX.left, halfWidth);
    EXPECT_EQ(plain.top, acrossX.top);
    EXPECT_EQ(acrossX.left, both.left);
    EXPECT_EQ(plain.top - both.top, halfHeight);
}

TEST_F(Fonts, LineHeightIgnoresTheText) {
    SelectFont(1);
    EXPECT_EQ(MeasureTextHeight("a"), MeasureTextHeight("a\nsecond line\nthird"));
    EXPECT_EQ(MeasureTextHeight(""), static_cast<uint32_t>(GetFontLineHeight()));
    EXPECT_EQ(MeasureTextWidth(""), 0u);
}

TEST_F(Fonts, DeletedSlotsAreReused) {
    const int32_t a = LoadFontFace("Arial", 14, 1, 0, 0);
    const int32_t b = LoadFontFace("Arial", 20, 0, 1, 1);
    const int32_t c = LoadFontFace("Courier", 8, 0, 0, 0);
    EXPECT_EQ(b, a + 1);
    DeleteFont(b);
    // c still holds the slot after b, so getting b back shows that a gap is filled before a new
    // slot is added.
    EXPECT_EQ(LoadFontFace("Arial", 16, 0, 0, 0), b);
    // b now names the 16 point font that took over the slot, so this loop frees all the live
    // fonts.
    for (int32_t h : {a, b, c})
        DeleteFont(h);
}

TEST_F(Fonts, TextIsDrawnInTheDrawingColour) {
    SelectFont(1);
    SetDrawColorARGB(0xFFFF0000);
    DrawTextAt(50, 50, "RED", 0, 0);
    const BackBufferPixels screen = ReadBackBuffer();
    int lit = 0;
    for (uint32_t p : screen.argb) {
        if ((p & 0xFFFFFF) == 0) continue;
        ++lit;
        // Green and blue must be zero, while red may be below 255 where an edge is smoothed.
        EXPECT_EQ(p & 0x00FFFF, 0u) << std::hex << p;
    }
    // Makes sure that the loop really checked some text pixels.
    EXPECT_GT(lit, 10);
}

TEST_F(Fonts, HandlesThatNameNoFontAreIgnored) {
    SelectFont(1);
    const uint32_t width = MeasureTextWidth("width");
    // A size unlike the default font's, so that wrongly selecting the dead handle would be likely
    // to change the measured width.
    const int32_t gone = LoadFontFace("Arial", 30, 0, 0, 0);
    DeleteFont(gone);
    for (int32_t h : {0, -1, 999, gone}) {
        SelectFont(h);
        EXPECT_EQ(MeasureTextWidth("width"), width) << h;
        DeleteFont(h);
    }
    // Deleting the current font leaves text silent until another is selected.
    const int32_t current = LoadFontFace("Arial", 12, 0, 0, 0);
    SelectFont(current);
    DeleteFont(current);
    EXPECT_EQ(MeasureTextWidth("width"), 0u);
    DrawTextAt(0, 0, "nothing", 1, 1);
    EXPECT_EQ(ReadBackBuffer().Covered().size(), 0u);
    SelectFont(1);
}

}  // namespace
