// The decoder against Pillow on animated GIFs written by ImageMagick, Pillow and ffmpeg (made at
// test time by make_gif_fixtures.py): every frame, pixel for pixel. Opaque pixels must match in
// colour; transparent ones only in being transparent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "media/gif_decoder.h"
#include "support/file_bytes.h"

namespace {

// Loads each fixture with GifDecoder and compares it with the pixels Pillow wrote for the same
// file. The folder and the test parameter give the base name of three files: the text file has the
// width, height and frame count, the .rgba file the expected pixels and the .gif file the input.
// These sizes are checked on both sides before a pixel is indexed.
std::string FixtureFolder() {
    const char* folder = std::getenv("ARDELIX_GIF_FIXTURES");
    return folder ? folder : "";
}

class GifReference : public ::testing::TestWithParam<const char*> {};

TEST_P(GifReference, EveryFrameMatchesPillow) {
    const std::string base = FixtureFolder() + "/" + GetParam();
    int width = 0, height = 0, frames = 0;
    std::ifstream info(base + ".txt");
    ASSERT_TRUE(info >> width >> height >> frames) << base << ".txt (run the fixture test first)";
    const std::vector<uint8_t> expected = ReadWholeFile(base + ".rgba");
    ASSERT_EQ(expected.size(), size_t(width) * height * frames * 4);

    GifDecoder gif;
    ASSERT_TRUE(gif.Load((base + ".gif").c_str()));
    ASSERT_EQ(gif.Width(), width);
    ASSERT_EQ(gif.Height(), height);
    ASSERT_EQ(gif.FrameCount(), frames);
    int mismatches = 0;
    for (int f = 0; f < frames; ++f) {
        const uint32_t* pixels = gif.FramePixels(f);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Expected pixels are four bytes each, frame after frame with the top row first,
                // while the decoder's rows start at the bottom.
                const uint8_t* want = &expected[((size_t(f) * height + y) * width + x) * 4];
                const uint32_t got = pixels[size_t(height - 1 - y) * width + x];
                // Alpha is widened first, because 255 << 24 does not fit in an int.
                const uint32_t wantArgb =
                    uint32_t(want[3]) << 24 | want[0] << 16 | want[1] << 8 | want[2];
                const bool same = want[3] == 0 ? got >> 24 == 0 : got == wantArgb;
                // The counter moves only on a mismatch. The first five are reported one by one and
                // the rest only counted.
                if (!same && ++mismatches <= 5) {
                    ADD_FAILURE() << GetParam() << " frame " << f << " at " << x << "," << y
                                  << ": got " << std::hex << got << ", Pillow " << wantArgb;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Encoders, GifReference,
                         ::testing::Values("im_plasma", "im_layers", "im_interlaced", "pil_shapes",
                                           "ff_testsrc"));

}  // namespace
