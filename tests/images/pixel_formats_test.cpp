// Pixel conversions between ARGB and the texture and back-buffer formats, as tables: 16-bit fields
// land unscaled in the low bits of their bytes, writes keep each channel's top bits, and screen
// reads always come back opaque.
#include <gtest/gtest.h>

#include "images/pixel_formats.h"

namespace {

// These tables check the pixel arithmetic on plain numbers, without a device. A colour is packed
// into a texel and unpacked again, and a separate path turns raw screen pixels into colours with
// full alpha. Formats that a use does not support are reported by a false result, a zero colour or
// a size of zero, so callers can tell them apart from supported ones.
struct WriteReadCase {
    uint32_t format;
    uint32_t written;
    uint32_t texel;
    uint32_t readBack;
};

TEST(PixelFormats, WriteThenReadInEachTextureFormat) {
    // In A1R5G5B5 an alpha byte of 0x01 is enough to set the alpha bit, unlike the colour
    // channels, which lose their low three bits: 0x01F80800 becomes 0xFC20 and reads back as
    // 0x011F0100. In A4R4G4B4, 0x0F in each byte has no top bits and becomes 0.
    const WriteReadCase cases[] = {
        {kFormatA8R8G8B8, 0x80123456, 0x80123456, 0x80123456},
        {kFormatA8R8G8B8, 0x00000000, 0x00000000, 0x00000000},
        {kFormatA4R4G4B4, 0xFF8040C0, 0xF84C, 0x0F08040C},
        {kFormatA4R4G4B4, 0x0F0F0F0F, 0x0000, 0x00000000},
        {kFormatA1R5G5B5, 0xFFFFFFFF, 0xFFFF, 0x011F1F1F},
        {kFormatA1R5G5B5, 0x01F80800, 0x8000 | (0x1F << 10) | (0x01 << 5), 0x011F0100},
        {kFormatA1R5G5B5, 0x00080808, 0x0421, 0x00010101},
    };
    for (const WriteReadCase& c : cases) {
        uint32_t texel = 0;
        ASSERT_TRUE(ArgbToTexel(c.format, c.written, &texel)) << c.format;
        EXPECT_EQ(texel, c.texel) << std::hex << c.format << " " << c.written;
        EXPECT_EQ(TexelToArgb(c.format, texel), c.readBack)
            << std::hex << c.format << " " << c.written;
    }
}

TEST(PixelFormats, UnknownFormatsNeitherReadNorWrite) {
    uint32_t texel = 0x1234;
    EXPECT_FALSE(ArgbToTexel(kFormatR5G6B5, 0xFFFFFFFF, &texel));
    // A failed conversion leaves the caller's texel as it was.
    EXPECT_EQ(texel, 0x1234u);
    EXPECT_EQ(TexelToArgb(kFormatX8R8G8B8, 0xFFFFFFFF), 0u);
    EXPECT_EQ(TextureBytesPerPixel(kFormatR5G6B5), 0u);
}

TEST(PixelFormats, ScreenPixelsComeBackOpaque) {
    const struct {
        uint32_t format, raw, argb;
    } cases[] = {
        {kFormatX8R8G8B8, 0x00123456, 0xFF123456}, {kFormatA8R8G8B8, 0x00123456, 0xFF123456},
        {kFormatR5G6B5, 0xFFFF, 0xFF1F3F1F},       {kFormatR5G6B5, 0x0821, 0xFF010101},
        {kFormatX1R5G5B5, 0x7FFF, 0xFF1F1F1F},     {kFormatA1R5G5B5, 0x0421, 0xFF010101},
    };
    // Green has six bits in R5G6B5, so a full white pixel reads 0x3F there and 0x1F in red and
    // blue.
    for (const auto& c : cases) {
        uint32_t argb = 0;
        ASSERT_TRUE(BufferPixelToArgb(c.format, c.raw, &argb)) << c.format;
        EXPECT_EQ(argb, c.argb) << std::hex << c.format << " " << c.raw;
    }
    uint32_t untouched = 7;
    EXPECT_FALSE(BufferPixelToArgb(116 /* A32B32G32R32F */, 0, &untouched));
}

TEST(PixelFormats, AlphaOfEachFormat) {
    EXPECT_EQ(TexelAlpha(kFormatA8R8G8B8, 0x7F000000), 0x7Fu);
    // Unlike the colour conversion, this widens alpha to the full range: four bits are multiplied
    // by 17, so 1 gives 17, and a single set bit gives 255. A format without alpha counts as
    // opaque.
    EXPECT_EQ(TexelAlpha(kFormatA4R4G4B4, 0x1000), 17u);
    EXPECT_EQ(TexelAlpha(kFormatA4R4G4B4, 0x0FFF), 0u);
    EXPECT_EQ(TexelAlpha(kFormatA1R5G5B5, 0x7FFF), 0u);
    EXPECT_EQ(TexelAlpha(kFormatA1R5G5B5, 0x8000), 255u);
    EXPECT_EQ(TexelAlpha(kFormatX8R8G8B8, 0), 255u);
}

TEST(PixelFormats, BytesPerPixel) {
    EXPECT_EQ(BlockBytesPerPixel(kFormatR8G8B8), 3u);
    EXPECT_EQ(BlockBytesPerPixel(kFormatX8R8G8B8), 4u);
    EXPECT_EQ(BlockBytesPerPixel(kFormatA4R4G4B4), 2u);
    EXPECT_EQ(BufferBytesPerPixel(kFormatR5G6B5), 2u);
    EXPECT_EQ(BufferBytesPerPixel(kFormatR8G8B8), 0u);
}

// Each size query over every format: textures only in the three image formats, block copies in
// all of them, buffers in all but 24-bit; unknown formats (0, the next number) in none.
TEST(PixelFormats, BytesPerPixelOfEveryFormatForEachUse) {
    struct Case {
        // The three numbers after the format are the expected bytes per pixel for each use, with 0
        // where that use does not accept the format.
        uint32_t format, texture, block, buffer;
    };
    const Case cases[] = {
        {kFormatR8G8B8, 0, 3, 0},
        {kFormatA8R8G8B8, 4, 4, 4},
        {kFormatX8R8G8B8, 0, 4, 4},
        {kFormatR5G6B5, 0, 2, 2},
        {kFormatX1R5G5B5, 0, 2, 2},
        {kFormatA1R5G5B5, 2, 2, 2},
        {kFormatA4R4G4B4, 2, 2, 2},
        {0, 0, 0, 0},
        {27, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextureBytesPerPixel(c.format), c.texture) << c.format;
        EXPECT_EQ(BlockBytesPerPixel(c.format), c.block) << c.format;
        EXPECT_EQ(BufferBytesPerPixel(c.format), c.buffer) << c.format;
    }
}

}  // namespace
