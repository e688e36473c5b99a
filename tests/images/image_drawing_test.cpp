// Image drawing on a real device, checked pixel by pixel in the back buffer: placement by the
// handle point, blending by texel alpha and tint, opaque variants, regions, tiling over the whole
// screen and wrapped drawing; and the filter mode never left trilinear.
#include "support/image_device_fixture.h"

#include "graphics/state_cache.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Draws pictures with known texels and compares the back buffer with the exact pixels and colours
// expected. Block lists a rectangle, right and bottom ends excluded, in the same set form as
// Covered(), so one comparison finds both missing and extra pixels. Coded gives each texel its own
// colour, and ColumnOf and RowOf turn a screen colour back into the texel it came from. Coverage
// is told against black, so tests clear to black before measuring a second drawing.
PixelSet Block(int x, int y, int w, int h) {
    PixelSet s;
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
            s.insert({px, py});
    return s;
}

// Colour that names a texel (never black): red = 8 * column + 4, green = 8 * row + 4.
uint32_t Coded(int x, int y) {
    // Columns and rows may run from 0 to 31: 31 * 8 + 4 is 252, while 32 would give 260 and spill
    // into the next colour byte.
    return 0xFF000000u | static_cast<uint32_t>(x * 8 + 4) << 16 |
           static_cast<uint32_t>(y * 8 + 4) << 8;
}
// The added 4 puts the code in the middle of its step, so small colour errors do no harm: column 8
// is stored as 68, and 64 to 71 all decode to 8.
int ColumnOf(uint32_t rgb) {
    return static_cast<int>((rgb >> 16) & 0xFF) / 8;
}
int RowOf(uint32_t rgb) {
    return static_cast<int>((rgb >> 8) & 0xFF) / 8;
}

class ImageDrawing : public ImageDevice {};

TEST_F(ImageDrawing, FrameLandsWhereTheHandlePointSays) {
    const int32_t image = LoadPicture(MakeTga(20, 10, Coded));
    // The handle point is subtracted from the drawing position: 100 - 10 = 90 and 50 - 5 = 45.
    SetImageHandle(image, 10, 5);
    DrawImageFrame(image, 100, 50, 0);
    const BackBufferPixels screen = ReadBackBuffer();
    EXPECT_EQ(screen.Covered(), Block(90, 45, 20, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(screen.At(90 + x, 45 + y), Coded(x, y) & 0xFFFFFF) << x << "," << y;
    DeleteImage(image);
}

TEST_F(ImageDrawing, ResizedFrameCoversItsDrawSize) {
    const int32_t image = LoadPicture(SolidTga(16, 16, 0xFFFFFFFF));
    SetImageSize(image, 40, 24);
    DrawImageFrame(image, 5, 7, 0);
    EXPECT_EQ(ReadBackBuffer().Covered(), Block(5, 7, 40, 24));
    DeleteImage(image);
}

TEST_F(ImageDrawing, BlendingUsesTexelAlphaAndTintOpaqueIgnoresAlpha) {
    const int32_t half = LoadPicture(SolidTga(8, 8, 0x80FF0000));
    ClearTo(0xFF0000FF);
    DrawImageFrame(half, 0, 0, 0);
    const uint32_t blended = ScreenAt(4, 4);
    // Alpha 0x80 is 128 of 255, so about 128 of the red and 127 of the blue background remain. The
    // tolerance of 2 allows for rounding on the device.
    EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 0x80, 2);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0x7F, 2);
    DrawImageFrameOpaque(half, 20, 0, 0);
    EXPECT_EQ(ScreenAt(24, 4), 0xFF0000u);
    // The opaque draw must put blending back, or later draws would ignore their alpha.
    EXPECT_EQ(CachedRenderState(D3DRS_ALPHABLENDENABLE), static_cast<uint32_t>(TRUE))
        << "blending back on";

    // On white texels the tint appears as the final colour itself.
    const int32_t white = LoadPicture(SolidTga(8, 8, 0xFFFFFFFF));
    SetImageTint(white, 0, 255, 0);
    DrawImageFrame(white, 40, 0, 0);
    EXPECT_EQ(ScreenAt(44, 4), 0x00FF00u);
    SetImageAlpha(white, 0);
    DrawImageFrame(white, 60, 0, 0);
    EXPECT_EQ(ScreenAt(64, 4), 0x0000FFu) << "alpha 0 leaves the background";
    DrawImageFrameOpaque(white, 80, 0, 0);
    EXPECT_EQ(ScreenAt(84, 4), 0x00FF00u) << "opaque ignores the alpha";
    DeleteImage(half);
    DeleteImage(white);
}

TEST_F(ImageDrawing, RegionsAreMeasuredInDrawPixels) {
    const int32_t image = LoadPicture(MakeTga(32, 32, Coded));
    DrawImageRegion(image, 50, 60, 8, 4, 10, 6, 0);
    const BackBufferPixels screen = ReadBackBuffer();
    EXPECT_EQ(screen.Covered(), Block(50, 60, 10, 6));
    EXPECT_EQ(screen.At(50, 60), Coded(8, 4) & 0xFFFFFF);
    // The last pixel of the region: 59 - 50 + 8 = 17 across and 65 - 60 + 4 = 9 down.
    EXPECT_EQ(screen.At(59, 65), Coded(17, 9) & 0xFFFFFF);
    ClearTo(0xFF000000);
    DrawImageRegionOpaque(image, 0, 0, 0, 0, 100, 100,
                          0);  // wider than the image: drawn at its size
    EXPECT_EQ(ReadBackBuffer().Covered(), Block(0, 0, 32, 32));
    DeleteImage(image);
}

TEST_F(ImageDrawing, TilingCoversTheWholeScreenFromAnyOffset) {
    // A 64 x 64 tile on 800 x 600 needs 14 columns and 11 rows once the offset shifts it: with
    // offset 63 the last column starts at x = 769 and the last row at y = 577.
    const int32_t tile = LoadPicture(
        MakeTga(64, 64, [](int x, int y) { return x == 0 && y == 0 ? 0xFFFF0000u : 0xFF00FF00u; }));
    TileImageFrame(tile, 63, 63, 0);
    const BackBufferPixels screen = ReadBackBuffer();
    EXPECT_TRUE(screen.Covered().size() == 800u * 600u) << "every pixel covered";
    int marks = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (screen.At(x, y) == 0xFF0000) {
                ++marks;
                // Offset 63 moves the tiling left and up, so tiles start where x + 63 is a
                // multiple of 64.
                EXPECT_EQ((x + 63) % 64, 0) << x;
                EXPECT_EQ((y + 63) % 64, 0) << y;
            }
    // The tiles that start at -63 show no mark because their first texel is off the screen, which
    // leaves 13 of the 14 columns and 10 of the 11 rows.
    EXPECT_EQ(marks, 13 * 10);  // tile origins at 1, 65 ... 769 and 1, 65 ... 577
    ClearTo(0xFF000000);
    // -74 is -10 less one whole tile, so tiles start at 10 and 74 on both axes.
    TileImageFrameOpaque(tile, -10, -74, 0);  // a negative offset moves the tiling right and down
    EXPECT_EQ(ScreenAt(10, 10), 0xFF0000u);
    EXPECT_EQ(ScreenAt(74, 74), 0xFF0000u);
    // The strips left of and above 10 must be filled too, by tiles that start off the screen.
    EXPECT_EQ(ReadBackBuffer().Covered().size(), 800u * 600u);
    DeleteImage(tile);
}

TEST_F(ImageDrawing, WrappedDrawingMovesContentAround) {
    const int32_t image = LoadPicture(MakeTga(32, 16, Coded));
    DrawImageWrapped(image, 10, 10, 0, 0, 0);
    const BackBufferPixels plain = ReadBackBuffer();
    ClearTo(0xFF000000);
    DrawImageFrame(image, 10, 10, 0);
    EXPECT_EQ(plain.argb, ReadBackBuffer().argb) << "no shift draws like DrawImageFrame";

    // The shifts cover one axis, both axes, negative values, values beyond the picture (40 acts as
    // 8, 20 as 4) and one pixel short of a full turn.
    const struct {
        int dx, dy;
    } shifts[] = {{8, 0}, {0, 4}, {8, 4}, {-24, -12}, {40, 20}, {31, 15}};
    for (const auto& s : shifts) {
        ClearTo(0xFF000000);
        DrawImageWrapped(image, 10, 10, s.dx, s.dy, 0);
        const BackBufferPixels screen = ReadBackBuffer();
        // In C++ the remainder keeps the sign, so the size is added before the second remainder:
        // -24 becomes 8 and -12 becomes 4.
        const int dx = ((s.dx % 32) + 32) % 32, dy = ((s.dy % 16) + 16) % 16;
        // The wrapped pieces must fill the picture's own rectangle, without gaps and without
        // spilling over its edges.
        EXPECT_EQ(screen.Covered(), Block(10, 10, 32, 16)) << s.dx << "," << s.dy;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t c = screen.At(10 + x, 10 + y);
                // Content moves right by dx, so pixel x shows column x - dx: with dx = 8, pixel 0
                // shows column 24, wrapped in from the right.
                ASSERT_EQ(ColumnOf(c), (x - dx + 32) % 32)
                    << s.dx << "," << s.dy << " at " << x << "," << y;
                ASSERT_EQ(RowOf(c), (y - dy + 16) % 16)
                    << s.dx << "," << s.dy << " at " << x << "," << y;
            }
    }
    DeleteImage(image);
}

TEST_F(ImageDrawing, FilterModeIsNeverLeftTrilinear) {
    const int32_t image = LoadPicture(SolidTga(8, 8, 0xFFFFFFFF));
    SetTextureFilterMode(2);
    DrawImageFrame(image, 0, 0, 0);
    EXPECT_EQ(CurrentTextureFilterMode(), 1);
    // The draw before has already lowered the mode to 1, so it is set to 2 again for each kind of
    // drawing.
    SetTextureFilterMode(2);
    TileImageFrame(image, 0, 0, 0);
    EXPECT_EQ(CurrentTextureFilterMode(), 1);
    SetTextureFilterMode(2);
    DrawImageWrapped(image, 0, 0, 0, 0, 0);
    EXPECT_EQ(CurrentTextureFilterMode(), 1);
    SetTextureFilterMode(0);
    DrawImageFrame(image, 0, 0, 0);
    EXPECT_EQ(CurrentTextureFilterMode(), 0) << "other modes are left alone";
    DeleteImage(image);
}

}  // namespace
