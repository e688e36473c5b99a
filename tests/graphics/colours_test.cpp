// The clear and drawing colours: packing, components taken modulo 256, read-back of channels.
#include <gtest/gtest.h>

#include "ardelix/graphics.h"
#include "graphics/colours.h"

namespace {

// Checks that the clear and drawing colours pack as 0xAARRGGBB and read back unchanged. The first
// test expects the start values, so it has to run before anything in the process sets a colour.
TEST(Colours, StartOpaqueBlackClearAndOpaqueWhiteDrawing) {
    EXPECT_EQ(ClearColor(), 0xFF000000u);
    EXPECT_EQ(DrawColor(), 0xFFFFFFFFu);
}

TEST(Colours, PackingAndModulo) {
    SetClearColorRGB(255, 0, 0);
    EXPECT_EQ(ClearColor(), 0xFFFF0000u);
    SetClearColorRGB(256 + 1, -1, 2);
    EXPECT_EQ(ClearColor(), 0xFF01FF02u);
    EXPECT_EQ(SetDrawColorRGBA(1, 2, 3, 4), 0x04010203u);
    EXPECT_EQ(DrawColor(), 0x04010203u);
    // 300 modulo 256 is 44, so red packs as 0x2C.
    SetDrawColorRGBA(300, 0, 0, 255);
    EXPECT_EQ(DrawColor(), 0xFF2C0000u);
    SetDrawColorARGB(0x80AABBCC);
    EXPECT_EQ(GetDrawColorRed(), 0xAA);
    EXPECT_EQ(GetDrawColorGreen(), 0xBB);
    EXPECT_EQ(GetDrawColorBlue(), 0xCC);
    SetClearColorARGB(0x00123456);
    EXPECT_EQ(ClearColor(), 0x00123456u);
}

}  // namespace
