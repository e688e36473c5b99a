// The GIF decoder on files built byte by byte: colour choice (tables, default palette,
// transparency), placement, interlace, disposal and compositing, bottom-up rows, extensions of any
// length, and damaged input of every kind, which must load what it can and never go out of bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "media/gif_builder.h"
#include "media/gif_decoder.h"
#include "media/gif_lzw.h"

namespace {

// Composes files with GifBuilder, loads them into a GifDecoder and compares its pixels with
// colours worked out by hand. Filled makes a one-colour image spec that a test then adjusts, Load
// hands over the finished bytes and At turns top-down coordinates into the decoder's bottom-up
// block. At needs a frame that exists, so the load is checked before it is used. With this table
// the indexes 0 to 3 read as red, green, blue and white, so a wrong colour shows at once which
// index was painted.
const Bytes kFourColours = {255, 0, 0,   0,   255, 0,
                            0,   0, 255, 255, 255, 255};  // red green blue white
// Pixels carry alpha in the top byte, then red, green and blue: the table's triple 255, 0, 0 comes
// out as 0xFFFF0000.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Pixel at (x, y) counted from the top of the picture.
uint32_t At(const GifDecoder& gif, int32_t frame, int32_t x, int32_t y) {
    // The block starts with the bottom row, so in a picture of ten rows y = 0 reads row 9.
    // FramePixels gives null for a frame out of range, so the caller must pass one that was
    // loaded.
    return gif.FramePixels(frame)[size_t(gif.Height() - 1 - y) * gif.Width() + x];
}

GifImageSpec Filled(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint16_t index) {
    GifImageSpec image;
    image.left = left;
    image.top = top;
    image.width = width;
    image.height = height;
    image.indexes.assign(size_t(width) * height, index);
    // Two bits hold the indexes 0 to 3. A test using a larger index must raise this, because with
    // size 2 the value 4 is the clear code and 5 the end code.
    image.minCodeSize = 2;
    return image;
}

bool Load(GifDecoder& gif, const Bytes& file) {
    return gif.LoadMemory(file.data(), file.size());
}

TEST(GifDecoder, WithoutColourTablesTheDefaultPaletteRepeatsEverySixteenIndexes) {
    GifImageSpec image = Filled(0, 0, 3, 1, 0);
    image.indexes = {9, 25, 7};
    // Five bits give 32 indexes, enough for 25, which falls on the same palette entry as 9 because
    // 25 - 16 = 9.
    image.minCodeSize = 5;
    image.control = true;  // no table: even a flagged transparent index stays opaque
    image.transparentFlag = true;
    image.transparentIndex = 7;
    GifDecoder gif;
    ASSERT_TRUE(Load(gif, GifBuilder(3, 1).Image(image).Finish()));
    EXPECT_EQ(At(gif, 0, 0, 0), kRed);
    EXPECT_EQ(At(gif, 0, 1, 0), kRed);
    EXPECT_EQ(At(gif, 0, 2, 0), 0xFFC0C0C0u);
}

TEST(GifDecoder, TransparentIndexCountsOnlyWithTheFlagSet) {
    for (bool flag : {false, true}) {
        GifImageSpec first = Filled(0, 0, 2, 1, 0);  // red everywhere
        GifImageSpec second = Filled(0, 0, 2, 1, 1);
        second.indexes = {1, 2};
        second.control = true;
        second.transparentFlag = flag;
        second.transparentIndex = 1;
        GifDecoder gif;
        ASSERT_TRUE(Load(gif, GifBuilder(2, 1, kFourColours).Image(first).Image(second).Finish()));
        // With the flag set, index 1 leaves frame 0's red showing through; without it the same
        // index paints green. The other pixel has index 2 and is blue either way.
        EXPECT_EQ(At(gif, 1, 0, 0), flag ? kRed : kGreen) << "flag " << flag;
        EXPECT_EQ(At(gif, 1, 1, 0), kBlue);
    }
}

TEST(GifDecoder, SmallFrameIsPlacedOnTheCanvas) {
    GifImageSpec back = Filled(0, 0, 20, 20, 3);
    GifImageSpec square = Filled(5, 5, 10, 10, 2);
    GifDecoder gif;
    ASSERT_TRUE(Load(gif, GifBuilder(20, 20, kFourColours).Image(back).Image(square).Finish()));
    ASSERT_EQ(gif.Width(), 20);
    ASSERT_EQ(gif.Height(), 20);
    ASSERT_EQ(gif.FrameCount(), 2);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Ten columns from 5 on are 5 to 14, so both far edges are exclusive.
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
            ASSERT_EQ(At(gif, 1, x, y), inside ? kBlue : kWhite) << x << "," << y;
        }
    }
}

TEST(GifDecoder, FirstFrameSmallerThanTheCanvasShowsTheBackground) {
    // Background index 1 (green); the first frame's transparent index equals it, so the backdrop
    // is transparent even though that frame's transparency flag is clear.
    for (uint8_t transparentIndex : {1, 3}) {
        // The image covers only column 1, which leaves column 0 to show the backdrop.
        GifImageSpec image = Filled(1, 0, 1, 1, 0);
        image.control = true;
        image.transparentIndex = transparentIndex;
        GifDecoder gif;
        ASSERT_TRUE(Load(gif, GifBuilder(2, 1, kFourColours, 1).Image(image).Finish()));
        EXPECT_EQ(At(gif, 0, 1, 0), kRed);
        // The transparent backdrop keeps the green of index 1 and loses only its alpha.
        EXPECT_EQ(At(gif, 0, 0, 0), transparentIndex == 1 ? 0x0000FF00u : kGreen);
    }
}

TEST(GifDecoder, DisposalDecidesWhatTheNextFrameIsLaidOver) {
    // Frame 0 blue; frame 1 a red pixel at (0, 0) with the disposal under test; frame 2 entirely
    // transparent, so it shows exactly the canvas frame 1 left.
    const struct {
        uint8_t disposal;
        // The colours expected in frame 2. For disposal 2 both are the background's green although
        // the red mark covers only the left pixel, so the whole canvas is cleared; disposal 3
        // brings back frame 0's blue.
        uint32_t left, right;
    } cases[] = {{0, kRed, kBlue}, {1, kRed, kBlue}, {2, kGreen, kGreen}, {3, kBlue, kBlue}};
    for (const auto& c : cases) {
        GifImageSpec base = Filled(0, 0, 2, 1, 2);
        GifImageSpec mark = Filled(0, 0, 1, 1, 0);
        mark.control = true;
        mark.disposal = c.disposal;
        GifImageSpec clear = Filled(0, 0, 2, 1, 3);
        clear.control = true;
        clear.transparentFlag = true;
        clear.transparentIndex = 3;
        GifDecoder gif;
        ASSERT_TRUE(Load(
            gif, GifBuilder(2, 1, kFourColours, 1).Image(base).Image(mark).Image(clear).Finish()));
        ASSERT_EQ(gif.FrameCount(), 3);
        // Frame 1 itself is red whatever its disposal, which takes effect only for the frame after
        // it.
        EXPECT_EQ(At(gif, 1, 0, 0), kRed);
        EXPECT_EQ(At(gif, 2, 0, 0), c.left) << "disposal " << int(c.disposal);
        EXPECT_EQ(At(gif, 2, 1, 0), c.right) << "disposal " << int(c.disposal);
    }
}

TEST(GifDecoder, RowsAreStoredBottomUpAndInterlacedRowsReordered) {
    // Ten rows, index = row number mod 4, sent in interlace order when asked to.
    const uint16_t order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    // The order above has rows 0 and 8 from the first interlace pass, 4 from the second, 2 and 6
    // from the third and the odd rows from the last. Ten rows are enough for each pass to
    // contribute.
    for (bool interlaced : {false, true}) {
        GifImageSpec image = Filled(0, 0, 1, 10, 0);
        image.interlaced = interlaced;
        // Entry i is the row sent as number i. Interlaced, the second row sent is picture row 8,
        // so it gets index 8 % 4 = 0.
        for (int i = 0; i < 10; ++i)
            image.indexes[i] = uint16_t((interlaced ? order[i] : i) % 4);
        GifDecoder gif;
        ASSERT_TRUE(Load(gif, GifBuilder(1, 10, kFourColours).Image(image).Finish()));
        const uint32_t colour[4] = {kRed, kGreen, kBlue, kWhite};
        EXPECT_EQ(gif.FramePixels(0)[0], colour[9 % 4]) << "row 0 of the block is the bottom";
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(At(gif, 0, 0, y), colour[y % 4])
                << "row " << y << " interlaced " << interlaced;
    }
}

TEST(GifDecoder, FileWithoutTrailerKeepsAllFrames) {
    GifImageSpec a = Filled(0, 0, 2, 2, 0), b = Filled(0, 0, 2, 2, 1);
    b.control = true;
    b.delay = 7;
    GifDecoder gif;
    // Finish(false) leaves out the trailer byte, so the file ends right after the second image's
    // terminating empty sub-block.
    ASSERT_TRUE(Load(gif, GifBuilder(2, 2, kFourColours).Image(a).Image(b).Finish(false)));
    ASSERT_EQ(gif.FrameCount(), 2);
    EXPECT_EQ(At(gif, 1, 1, 1), kGreen);
    // The first image has no graphic control extension, and its delay reads as 0.
    EXPECT_EQ(gif.FrameDelay(0), 0);
    EXPECT_EQ(gif.FrameDelay(1), 7);
    // One below the range, one just past it and one far out. With four pixels a frame, frame 1 <<
    // 30 would start at pixel 2^32, which is 0 in 32 bits, so the index itself has to be checked.
    for (int32_t frame : {-1, 2, 1 << 30}) {
        EXPECT_EQ(gif.FramePixels(frame), nullptr);
        EXPECT_EQ(gif.FrameDelay(frame), 0);
    }
}

TEST(GifDecoder, ExtensionsOfAnyLengthAreSkippedToTheirTerminator) {
    Bytes comment(1000, 'c');
    // The builder cuts the data every 255 bytes, so byte 300 lies inside the second sub-block.
    comment[300] = ',';  // a byte that would start an image if the parser lost its place
    Bytes xmp = {'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P'};
    // Here the filler is the trailer byte, which would end the file early if it were read as the
    // start of a block. The first sub-block is 255 bytes long rather than the 11 of a usual
    // application header, so the parser has to go by the length byte.
    xmp.resize(800, ';');
    // Given as raw bytes because the 12-byte header must be a sub-block of its own, followed by
    // one of 3 bytes. Extension would join both into a single sub-block.
    const Bytes plainText = {'!', 0x01, 12, 0, 0, 0, 0,   4,   0,   4,
                             0,   8,    8,  0, 1, 3, 'a', 'b', 'c', 0};
    GifImageSpec image = Filled(0, 0, 2, 1, 2);
    image.control = true;
    image.delay = 5;
    GifDecoder gif;
    ASSERT_TRUE(Load(gif, GifBuilder(2, 1, kFourColours)
                              .Extension(0xFE, comment)
                              .Extension(0xFF, xmp)
                              .Extension(0x42, Bytes(600, '!'))
                              .Raw(plainText)
                              .Image(image)
                              .Extension(0xFE, comment)
                              .Image(Filled(0, 0, 2, 1, 0))
                              .Finish()));
    ASSERT_EQ(gif.FrameCount(), 2);
    EXPECT_EQ(At(gif, 0, 0, 0), kBlue);
    EXPECT_EQ(gif.FrameDelay(0), 5);
    EXPECT_EQ(At(gif, 1, 1, 0), kRed);
}

TEST(GifDecoder, IndexesBeyondTheTableAreOpaqueBlack) {
    GifImageSpec image = Filled(0, 0, 3, 1, 0);
    // The local table has four entries, so 3 is its last index and 4 the first one past it; 300
    // would not even fit in a byte.
    image.indexes = {3, 4, 300};
    // 300 needs nine bits, which is also the largest code size the decoder accepts.
    image.minCodeSize = 9;
    image.localTable = {9, 9, 9, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    GifDecoder gif;
    ASSERT_TRUE(Load(gif, GifBuilder(3, 1).Image(image).Finish()));
    EXPECT_EQ(At(gif, 0, 0, 0), 0xFF030303u) << "the local table wins";
    EXPECT_EQ(At(gif, 0, 1, 0), 0xFF000000u);
    EXPECT_EQ(At(gif, 0, 2, 0), 0xFF000000u);
}

TEST(GifDecoder, FramesReachingPastTheCanvasAreClipped) {
    const struct {
        uint16_t left, top, width, height;
        // Top-left of what lands on the 4 x 4 canvas (-1: nothing). An image covering the canvas
        // both ways is taken from its own corner, wherever it claims to be.
        int insideX0, insideY0;
    } cases[] = {{2, 2, 3, 3, 2, 2},   {3, 0, 9, 2, 3, 0},   {0, 0, 6, 6, 0, 0},
                 {40, 40, 9, 9, 0, 0}, {4, 0, 2, 4, -1, -1}, {0, 0, 0, 0, -1, -1}};
    // The second case starts at column 3 and is 9 wide but only 2 high. It does not cover the
    // canvas both ways, so it keeps its place and paints column 3 of rows 0 and 1. The fourth
    // covers 4 x 4 both ways and is drawn from its own corner despite its offset of 40.
    for (const auto& c : cases) {
        GifDecoder gif;
        ASSERT_TRUE(Load(gif, GifBuilder(4, 4, kFourColours, 3)
                                  .Image(Filled(c.left, c.top, c.width, c.height, 0))
                                  .Finish()));
        // An image that is empty or wholly off the canvas still counts as a frame, which then
        // shows just the background, index 3.
        ASSERT_EQ(gif.FrameCount(), 1);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const bool red = c.insideX0 >= 0 && x >= c.insideX0 && y >= c.insideY0 &&
                                 x < c.insideX0 + c.width && y < c.insideY0 + c.height;
                EXPECT_EQ(At(gif, 0, x, y), red ? kRed : kWhite)
                    << c.left << "," << c.top << " " << c.width << "x" << c.height << " at " << x
                    << "," << y;
            }
        }
    }
}

TEST(GifDecoder, LzwRepeatsAndDamagedCodes) {
    // Code size 2: clear 4, end 5. Codes: clear, 1, 6 (the entry being made: "1 1"), 7 (again:
    // "1 1 1"; the next free code reaches 8 and codes widen to 4 bits), 10 (beyond the table: read
    // as the entry being made, "1 1 1 1"), 0, end.
    const Bytes codes =
        GifBuilder::PackCodes({{4, 3}, {1, 3}, {6, 3}, {7, 3}, {10, 4}, {0, 4}, {5, 4}});
    struct Collect : GifLineSink {
        std::vector<uint16_t> got;
        // Appends each call's indexes to one list, so the test compares the whole output and not
        // how it was cut into lines.
        bool Line(const uint16_t* indexes, uint32_t count) override {
            got.insert(got.end(), indexes, indexes + count);
            return true;
        }
    } sink;
    EXPECT_EQ(DecodeGifLzw(codes.data(), codes.size(), 2, 4, sink), 1u);
    // The strings for 1, 6, 7, 10 and 0 have 1, 2, 3, 4 and 1 indexes, eleven in all.
    EXPECT_EQ(sink.got, (std::vector<uint16_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    // Sizes 1 and 10 lie just outside the accepted range: 2 is decoded above and 9 in the test of
    // indexes beyond the table.
    for (uint32_t badSize : {0u, 1u, 10u, 12u}) {
        Collect none;
        DecodeGifLzw(codes.data(), codes.size(), badSize, 4, none);
        EXPECT_TRUE(none.got.empty());
    }
}

TEST(GifDecoder, BadCodeSizeEndsReadingAtThatImage) {
    for (uint8_t size : {0, 1, 10, 255}) {
        GifDecoder gif;
        ASSERT_TRUE(Load(gif, GifBuilder(2, 1, kFourColours)
                                  .Image(Filled(0, 0, 2, 1, 1))
                                  .RawImage(2, 1, size, {0, 0})
                                  .Image(Filled(0, 0, 2, 1, 2))
                                  .Finish()));
        // The load succeeds with the image before the bad one. The valid image after it is not
        // read, so the count is 1 and not 2.
        EXPECT_EQ(gif.FrameCount(), 1) << int(size);
    }
}

TEST(GifDecoder, TruncatedImageDataKeepsTheRowsDecoded) {
    GifImageSpec image = Filled(0, 0, 4, 4, 2);
    // The 16 indexes go out as pairs, each after a clear code, and an end code closes them: 25
    // codes of 3 bits, or ten bytes. Cutting six bytes removes the terminator and five code bytes.
    // The 40 bits left hold 13 whole codes, of which 8 are indexes, so two rows of four survive.
    const Bytes whole = GifBuilder(4, 4, kFourColours, 0).Image(image).Finish(false);
    // Cut inside the code bytes: the 7 codes of the first rows and a bit more survive.
    const Bytes cut(whole.begin(), whole.end() - 6);
    GifDecoder gif;
    ASSERT_TRUE(Load(gif, cut));
    ASSERT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(At(gif, 0, 0, 0), kBlue);
    EXPECT_EQ(At(gif, 0, 3, 3), kRed) << "undecoded pixels show the background";
}

TEST(GifDecoder, RejectsWhatIsNotAGif) {
    const Bytes valid = GifBuilder(1, 1, kFourColours).Image(Filled(0, 0, 1, 1, 0)).Finish();
    Bytes otherVersion = valid;
    // Turns the version into 88a, while the signature's other bytes stay valid.
    otherVersion[4] = '8';
    Bytes notGif = valid;
    notGif[0] = 'J';
    // The signature takes 6 bytes and the logical screen 7, so a file of 12 bytes is one short of
    // a complete screen.
    for (const Bytes& bad :
         {otherVersion, notGif, Bytes(valid.begin(), valid.begin() + 12), Bytes()}) {
        GifDecoder gif;
        EXPECT_FALSE(Load(gif, bad));
        EXPECT_EQ(gif.FrameCount(), 0);
        EXPECT_EQ(gif.FramePixels(0), nullptr);
    }
    GifDecoder gif;
    EXPECT_FALSE(gif.LoadMemory(nullptr, 10));
    EXPECT_FALSE(gif.Load("no-such-folder/no-such.gif"));
    EXPECT_FALSE(gif.Load(nullptr));
    // Without a table, index 9 takes its red from the default palette. This shows that version 87a
    // is decoded as well as accepted.
    GifImageSpec nine = Filled(0, 0, 1, 1, 9);
    nine.minCodeSize = 4;
    GifDecoder old;
    EXPECT_TRUE(Load(old, GifBuilder(1, 1, {}, 0, "87a").Image(nine).Finish()));
    EXPECT_EQ(At(old, 0, 0, 0), kRed);
}

TEST(GifDecoder, EveryPrefixAndEveryByteFlipOfAFileLoadsSafely) {
    GifImageSpec a = Filled(1, 1, 3, 2, 1);
    a.control = true;
    a.transparentFlag = true;
    a.interlaced = true;
    GifImageSpec b = Filled(0, 0, 5, 4, 2);
    b.localTable = kFourColours;
    const Bytes file =
        GifBuilder(5, 4, kFourColours).Extension(0xFE, Bytes(20, 'x')).Image(a).Image(b).Finish();
    // Runs from the empty file to the whole one. Whether a prefix loads depends on where it was
    // cut, so only the frame count is checked.
    for (size_t n = 0; n <= file.size(); ++n) {
        GifDecoder gif;
        gif.LoadMemory(file.data(), n);
        ASSERT_LE(gif.FrameCount(), 2);
    }
    // The first six bytes are the signature, and damage there would mostly end in an early
    // refusal. From byte 6 on it reaches the sizes, tables and codes: 0xFF in the width's high
    // byte turns 5 into 65285.
    for (size_t i = 6; i < file.size(); ++i) {
        for (uint8_t value : {0x00, 0x07, 0x80, 0xFF}) {
            Bytes damaged = file;
            damaged[i] = value;
            GifDecoder gif;
            gif.LoadMemory(damaged.data(), damaged.size());
            for (int32_t f = 0; f < gif.FrameCount(); ++f) {
                // Every frame is a whole canvas (touching its last pixel is in bounds).
                const uint32_t* pixels = gif.FramePixels(f);
                // Damage can set the canvas width or height to 0. There is no last pixel then, and
                // the index below would wrap round from 0 to the largest size_t.
                if (gif.Width() == 0 || gif.Height() == 0) continue;
                ASSERT_NE(pixels, nullptr);
                // Being volatile, the read is really made and is not optimised away as unused.
                volatile uint32_t last = pixels[size_t(gif.Width()) * gif.Height() - 1];
                (void)last;
            }
        }
    }
}

TEST(GifDecoder, PixelBudgetStopsAtTheImageThatWouldPassIt) {
    // A 1000 x 1000 canvas is legal; each frame costs 1 M pixels whatever its image.
    GifBuilder big(1000, 1000, kFourColours);
    for (int i = 0; i < 5; ++i)
        big.Image(Filled(0, 0, 1, 1, 0));
    const Bytes file = big.Finish();
    GifDecoder gif;
    // Must be set before the load it is to limit.
    gif.SetPixelBudget(uint64_t{1000} * 1000 * 5);  // backdrops (2) and 3 frames
    ASSERT_TRUE(Load(gif, file));
    // Two backdrops and three frames reach the 5 million pixels exactly, which is still allowed.
    // The fourth frame would pass them, and the load succeeds with what it has.
    EXPECT_EQ(gif.FrameCount(), 3);
}

TEST(GifDecoder, LoadsFromAFileAndAgainIntoTheSameDecoderAndSaysWhyNot) {
    const Bytes file = GifBuilder(2, 2, kFourColours).Image(Filled(0, 0, 2, 2, 3)).Finish();
    const std::string path = ::testing::TempDir() + "gif_decoder_test.gif";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    GifDecoder gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    EXPECT_EQ(At(gif, 0, 1, 1), kWhite);
    MediaReadFailure missing;
    // The decoder still holds the frame of the load before, so this also shows that a failure
    // clears it.
    EXPECT_FALSE(gif.Load((path + ".missing").c_str(), &missing));
    EXPECT_STREQ(missing.call, "fopen");
    EXPECT_EQ(gif.FrameCount(), 0) << "a failed load leaves no frames of the earlier one";

    out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Eight bytes are the 6 of the signature and the 2 of the screen's width.
    std::fwrite(file.data(), 1, 8, out);  // the signature and part of the screen
    std::fclose(out);
    MediaReadFailure cut;
    EXPECT_FALSE(gif.Load(path.c_str(), &cut));
    // No file call failed this time, so only the text in what gives the reason.
    EXPECT_EQ(cut.call, nullptr);
    EXPECT_STREQ(cut.what, "not a GIF87a or GIF89a file with a logical screen");
    std::remove(path.c_str());
}

}  // namespace
