// Merging adapter modes into the display-mode list and the mode-availability question.
#include <gtest/gtest.h>

#include "graphics/display_mode_list.h"

namespace {

// Feeds hand-written modes to the list code without a device. An entry is identified by width,
// height and the bit depth of its format, so modes differing only in rate or in formats of equal
// depth merge, and the support query matches on the same three values.
TEST(DisplayModeList, SameSizeAndDepthKeepsOneEntryWithTheHigherRate) {
    std::vector<DisplayModeEntry> list;
    AddDisplayMode(list, {800, 600, 60, 22});
    AddDisplayMode(list, {800, 600, 75, 21});  // same 32-bit depth, other format
    AddDisplayMode(list, {800, 600, 70, 22});
    ASSERT_EQ(list.size(), 1u);
    // The 75 replaces the 60, and the later 70 does not lower it.
    EXPECT_EQ(list[0].refreshRate, 75u);
    EXPECT_EQ(list[0].format, 22u);  // the first format seen stays
}

TEST(DisplayModeList, SixteenBitFormatsOfOneSizeMerge) {
    std::vector<DisplayModeEntry> list;
    AddDisplayMode(list, {640, 480, 60, 24});  // X1R5G5B5
    AddDisplayMode(list, {640, 480, 60, 23});  // R5G6B5
    AddDisplayMode(list, {640, 480, 60, 22});  // 32-bit: its own entry
    AddDisplayMode(list, {1024, 768, 60, 24});
    // Four calls leave three entries: 23 joins 24 at 16 bits, while 22 differs in depth and 1024 x
    // 768 in size.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].format, 24u);
    EXPECT_EQ(list[1].format, 22u);
}

TEST(DisplayModeList, FormatBitDepths) {
    const std::pair<std::uint32_t, int> cases[] = {{21, 32}, {22, 32}, {23, 16}, {24, 16},
                                                   {25, 16}, {26, 16}, {20, 0},  {0, 0}};
    for (auto [format, depth] : cases)
        EXPECT_EQ(FormatBitDepth(format), depth) << format;
}

TEST(DisplayModeList, SupportedModeNeedsSizeAndAMatchingFormat) {
    const std::vector<DisplayModeEntry> list = {{640, 480, 60, 22}, {800, 600, 60, 23}};
    EXPECT_EQ(ListHasDisplayMode(list, 640, 480, 32), 1);
    EXPECT_EQ(ListHasDisplayMode(list, 640, 480, 16), 0);
    EXPECT_EQ(ListHasDisplayMode(list, 800, 600, 16), 1);
    EXPECT_EQ(ListHasDisplayMode(list, 800, 600, 32), 0);
    // The size is listed, but no format maps to a depth of 24.
    EXPECT_EQ(ListHasDisplayMode(list, 640, 480, 24), 0);
    EXPECT_EQ(ListHasDisplayMode(list, 1024, 768, 32), 0);
}

}  // namespace
