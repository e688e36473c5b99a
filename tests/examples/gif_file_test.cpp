// The GIF writer the movies example shares with Gemcrest's art tool (examples/gif_file.h), read
// back by the library's decoder: sizes, delays and every pixel's palette colour, for frames long
// enough to need clear codes and sub-blocks, and for sizes that are not a multiple of anything.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gif_file.h"
#include "media/gif_decoder.h"

namespace {

TEST(GifFile, FramesReadBackPixelForPixel) {
    std::vector<uint8_t> palette;
    for (int i = 0; i < 256; ++i)
        palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    for (const auto& size : {std::pair<int, int>{1, 1}, {37, 11}, {64, 64}}) {
        const int width = size.first, height = size.second;
        SCOPED_TRACE(width);
        std::vector<std::vector<uint8_t>> frames(3);
        for (size_t f = 0; f < frames.size(); ++f)
            for (int i = 0; i < width * height; ++i)
                frames[f].push_back(uint8_t(i * 13 + f * 50));
        const std::string path = "gif_file_test_" + std::to_string(width) + ".gif";
        ASSERT_TRUE(WriteGif(path, width, height, palette, frames, 7));
        GifDecoder decoder;
        ASSERT_TRUE(decoder.Load(path.c_str()));
        std::remove(path.c_str());
        ASSERT_EQ(decoder.Width(), width);
        ASSERT_EQ(decoder.Height(), height);
        ASSERT_EQ(decoder.FrameCount(), 3);
        for (int32_t f = 0; f < 3; ++f) {
            EXPECT_EQ(decoder.FrameDelay(f), 7);
            const uint32_t* pixels = decoder.FramePixels(f);
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t index = frames[size_t(f)][size_t(y * width + x)];
                    const uint32_t want = 0xFF000000u | uint32_t(palette[index * 3u]) << 16 |
                                          uint32_t(palette[index * 3u + 1]) << 8 |
                                          palette[index * 3u + 2];
                    // Rows are held bottom row first.
                    if (pixels[(height - 1 - y) * width + x] != want) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "frame " << f;
        }
    }
}

}  // namespace
