// Collision tests on placed images with real textures: boxes with handle points, and the
// pixel-exact test with opaque squares, transparent holes, resized images, one image against
// itself and a 16-bit texture format.
#include "support/image_device_fixture.h"

namespace {

class ImageCollisions : public ImageDevice {};

TEST_F(ImageCollisions, BoxesIncludeTheirEdgesAndHandlePoints) {
    const int32_t big = CreateImageFrames(32, 32, 1), flat = CreateImageFrames(32, 16, 1);
    EXPECT_TRUE(ImageBoxesOverlap(big, 0, 0, flat, 0, 16)) << "inside, sharing the bottom edge";
    EXPECT_TRUE(ImageBoxesOverlap(big, 0, 0, flat, 32, 0)) << "touching edges";
    EXPECT_FALSE(ImageBoxesOverlap(big, 0, 0, flat, 33, 0));
    SetImageHandle(flat, 10, 0);
    EXPECT_TRUE(ImageBoxesOverlap(big, 0, 0, flat, 42, 0)) << "the handle moves the box left";
    EXPECT_FALSE(ImageBoxesOverlap(big, 0, 0, flat, 43, 0));
    EXPECT_TRUE(ImageBoxOverlapsRect(big, 100, 100, 132, 132, 5, 5));
    EXPECT_FALSE(ImageBoxOverlapsRect(big, 100, 100, 133, 100, 5, 5));
    DeleteImage(big);
    DeleteImage(flat);
}

TEST_F(ImageCollisions, PixelTestCountsOnlyCommonOpaquePixels) {
    const int32_t a = LoadPicture(SolidTga(16, 16, 0xFFFFFFFF));
    const int32_t b = LoadPicture(SolidTga(16, 16, 0xFF00FF00));
    const int32_t ring = LoadPicture(MakeTga(16, 16, [](int x, int y) {
        return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    }));
    const int32_t dot = LoadPicture(SolidTga(4, 4, 0xFFFFFFFF));
    const struct {
        const char* name;
        int32_t first, second, x2, y2;
        bool expected;
    } cases[] = {
        {"one common column", a, b, 15, 0, false},
        {"two common columns", a, b, 14, 0, true},
        {"one common row", a, b, 3, 15, false},
        {"two common rows", a, b, 3, 14, true},
        {"apart", a, b, 40, 0, false},
        {"dot in the transparent hole", ring, dot, 6, 6, false},
        {"dot over the ring", ring, dot, 1, 6, true},
        {"image against itself", a, a, 5, 5, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImagePixelsOverlap(c.first, 0, 0, 0, c.second, c.x2, c.y2, 0), c.expected)
            << c.name;
        EXPECT_EQ(ImagePixelsOverlap(c.second, c.x2, c.y2, 0, c.first, 0, 0, 0), c.expected)
            << c.name << " swapped";
    }
    // Handle points shift the placed frames before the test.
    SetImageHandle(dot, 2, 2);
    EXPECT_FALSE(ImagePixelsOverlap(ring, 0, 0, 0, dot, 8, 8, 0));
    EXPECT_TRUE(ImagePixelsOverlap(ring, 0, 0, 0, dot, 3, 8, 0));
    // Resized: the ring drawn at 32 x 32 has its hole at 8..23.
    SetImageSize(ring, 32, 32);
    SetImageHandle(dot, 0, 0);
    EXPECT_FALSE(ImagePixelsOverlap(ring, 0, 0, 0, dot, 12, 12, 0));
    EXPECT_TRUE(ImagePixelsOverlap(ring, 0, 0, 0, dot, 5, 12, 0));
    // Sizes multiply but the factors are replaced: drawn 512 wide with scale 4, the ring claims
    // texels up to 128 of its 16. Those beyond the texture are never read and never collide.
    ScaleImageSize(ring, 4.0f, 4.0f);
    ScaleImageSize(ring, 4.0f, 4.0f);
    EXPECT_TRUE(ImagePixelsOverlap(ring, 0, 0, 0, a, 0, 0, 0));
    EXPECT_FALSE(ImagePixelsOverlap(ring, 0, 0, 0, a, 200, 200, 0));
    for (int32_t h : {a, b, ring, dot})
        DeleteImage(h);
}

TEST_F(ImageCollisions, SixteenBitTexturesReadTheirAlpha) {
    GraphicsDeviceState& gd = GraphicsDevice();
    const D3DFORMAT kept = gd.textureFormat;
    const D3DFORMAT formats[] = {D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};
    for (D3DFORMAT format : formats) {
        if (FAILED(gd.direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, gd.desktopFormat, 0,
                                                  D3DRTYPE_TEXTURE, format))) {
            continue;
        }
        gd.textureFormat = format;
        const int32_t ring = LoadPicture(MakeTga(16, 16, [](int x, int y) {
            return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        }));
        const int32_t dot = LoadPicture(SolidTga(4, 4, 0xFFFFFFFF));
        EXPECT_FALSE(ImagePixelsOverlap(ring, 0, 0, 0, dot, 6, 6, 0)) << format;
        EXPECT_TRUE(ImagePixelsOverlap(ring, 0, 0, 0, dot, 1, 6, 0)) << format;
        DeleteImage(ring);
        DeleteImage(dot);
    }
    gd.textureFormat = kept;
}

}  // namespace
