// The generated artwork: the file encoders write what image readers expect (checked by decoding
// the bytes here), and the pictures have the properties the game's drawing relies on - opaque
// pegs that are told apart, a white and a black score peg, transparent surroundings, two visibly
// different check fields, opaque menu plates and board.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork.h"
#include "image_files.h"
#include "pixel_font.h"

namespace {

uint32_t Read16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    return Read16(b, at) | (Read16(b, at + 2) << 16);
}

Canvas TwoByTwo() {
    Canvas c(2, 2);
    c.At(0, 0) = MakeRgb(255, 0, 0);            // top-left red
    c.At(1, 0) = MakeRgb(0, 255, 0);            // top-right green
    c.At(0, 1) = MakeRgb(0, 0, 255);            // bottom-left blue
    c.At(1, 1) = MakeRgb(255, 255, 255, 0.0f);  // bottom-right transparent
    return c;
}

TEST(ArtworkFiles, TgaIsUncompressed32BitBottomUpWithAlpha) {
    const std::vector<uint8_t> tga = EncodeTga32(TwoByTwo());
    ASSERT_EQ(tga.size(), 18u + 2 * 2 * 4);
    EXPECT_EQ(tga[2], 2);  // uncompressed true colour
    EXPECT_EQ(Read16(tga, 12), 2u);
    EXPECT_EQ(Read16(tga, 14), 2u);
    EXPECT_EQ(tga[16], 32);
    EXPECT_EQ(tga[17], 0x08);  // 8 alpha bits, first stored row is the bottom one
    // First stored pixel: bottom-left blue as B, G, R, A.
    EXPECT_EQ(std::vector<uint8_t>(tga.begin() + 18, tga.begin() + 22),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(tga[18 + 7], 0);  // bottom-right alpha
    // Third stored pixel: top-left red.
    EXPECT_EQ(std::vector<uint8_t>(tga.begin() + 26, tga.begin() + 30),
              (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(ArtworkFiles, BmpRowsArePaddedAndTransparencyTakesTheBackground) {
    Canvas c(3, 1);
    c.At(0, 0) = MakeRgb(10, 20, 30);
    c.At(1, 0) = MakeRgb(0, 0, 0, 0.0f);
    c.At(2, 0) = MakeRgb(255, 255, 255, 0.5f);
    const std::vector<uint8_t> bmp = EncodeBmp24(c, MakeRgb(0, 0, 0));
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Read32(bmp, 2), bmp.size());
    EXPECT_EQ(Read32(bmp, 10), 54u);
    EXPECT_EQ(Read16(bmp, 28), 24u);
    ASSERT_EQ(bmp.size(), 54u + 12);  // 9 bytes of pixels padded to 12
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 63),
              (std::vector<uint8_t>{30, 20, 10, 0, 0, 0, 128, 128, 128}));
}

TEST(ArtworkFiles, IcoDirectoryPointsAtEachImageWithItsMask) {
    std::vector<Canvas> images;
    for (int size : {16, 24, 32, 48, 64, 256})
        images.push_back(MakeIconImage(size));
    const std::vector<uint8_t> ico = EncodeIco(images);
    ASSERT_GE(ico.size(), 6u + 6 * 16);
    EXPECT_EQ(Read16(ico, 0), 0u);
    EXPECT_EQ(Read16(ico, 2), 1u);
    ASSERT_EQ(Read16(ico, 4), 6u);
    size_t expectedOffset = 6 + 6 * 16;
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t entry = 6 + 16 * i;
        const int size = images[i].Width();
        EXPECT_EQ(ico[entry], size == 256 ? 0 : size);
        EXPECT_EQ(Read16(ico, entry + 6), 32u);
        const uint32_t bytes = Read32(ico, entry + 8), offset = Read32(ico, entry + 12);
        EXPECT_EQ(offset, expectedOffset);
        const uint32_t maskStride = ((size + 31) / 32) * 4;
        EXPECT_EQ(bytes, 40u + size * size * 4 + maskStride * size);
        ASSERT_LE(offset + bytes, ico.size());
        EXPECT_EQ(Read32(ico, offset), 40u);
        EXPECT_EQ(Read32(ico, offset + 4), static_cast<uint32_t>(size));
        EXPECT_EQ(Read32(ico, offset + 8), static_cast<uint32_t>(2 * size));
        // The corner is outside the rounded tile: transparent, and marked so in the AND mask.
        EXPECT_EQ(ico[offset + 40 + 3], 0);
        EXPECT_EQ(ico[offset + 40 + size * size * 4] & 0x80, 0x80);
        // The centre is part of the picture.
        const size_t centre = offset + 40 + (static_cast<size_t>(size / 2) * size + size / 2) * 4;
        EXPECT_EQ(ico[centre + 3], 255);
        expectedOffset += bytes;
    }
    EXPECT_EQ(expectedOffset, ico.size());
}

struct Colour {
    float r, g, b, a;
};

Colour Sample(const Canvas& c, int x, int y) {
    const Rgba& p = c.At(x, y);
    return Colour{p.r, p.g, p.b, p.a};
}

float ColourDistance(const Colour& a, const Colour& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

// Centre of frame f of the peg sheet, plus an offset.
Colour PegSample(const Canvas& sheet, int frame, int dx = 0, int dy = 0) {
    const int left = (frame % PEG_SHEET_COLUMNS) * PEG_FRAME_SIZE,
              top = (frame / PEG_SHEET_COLUMNS) * PEG_FRAME_SIZE;
    return Sample(sheet, left + PEG_FRAME_SIZE / 2 + dx, top + PEG_FRAME_SIZE / 2 + dy);
}

float FrameCoverage(const Canvas& sheet, int frame) {
    const int left = (frame % PEG_SHEET_COLUMNS) * PEG_FRAME_SIZE,
              top = (frame / PEG_SHEET_COLUMNS) * PEG_FRAME_SIZE;
    float sum = 0;
    for (int y = 0; y < PEG_FRAME_SIZE; ++y)
        for (int x = 0; x < PEG_FRAME_SIZE; ++x)
            sum += sheet.At(left + x, top + y).a;
    return sum / (PEG_FRAME_SIZE * PEG_FRAME_SIZE);
}

TEST(ArtworkPictures, PegSheetFramesMeanWhatTheGameDraws) {
    const Canvas sheet = MakePegSheet();
    ASSERT_EQ(sheet.Width(), PEG_SHEET_COLUMNS * PEG_FRAME_SIZE);
    ASSERT_EQ(sheet.Height(), PEG_FRAME_COUNT / PEG_SHEET_COLUMNS * PEG_FRAME_SIZE);

    // Every colour is an opaque peg with a transparent corner, and no two are alike where the
    // player looks: the middle and the flank of the peg.
    for (int i = 0; i < kPegColourCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PegSample(sheet, i).a, 1.0f);
        EXPECT_EQ(PegSample(sheet, i, -15, -15).a, 0.0f);
        for (int j = 0; j < i; ++j) {
            EXPECT_GT(ColourDistance(PegSample(sheet, i), PegSample(sheet, j)), 0.2f)
                << "colours " << i << " and " << j;
            EXPECT_GT(ColourDistance(PegSample(sheet, i, 0, 8), PegSample(sheet, j, 0, 8)), 0.1f)
                << "colours " << i << " and " << j;
        }
    }
    // At half size frames 0 and 1 are the white and the black score pegs.
    const Colour white = PegSample(sheet, WHITE_SCORE_FRAME),
                 black = PegSample(sheet, BLACK_SCORE_FRAME);
    EXPECT_GT(std::fmin(white.r, std::fmin(white.g, white.b)), 0.75f);
    EXPECT_LT(std::fmax(black.r, std::fmax(black.g, black.b)), 0.25f);

    // The hole is a small dark well: opaque in the middle, the board showing around it.
    const Colour hole = PegSample(sheet, EMPTY_HOLE_FRAME);
    EXPECT_EQ(hole.a, 1.0f);
    EXPECT_LT(hole.r + hole.g + hole.b, 0.6f);
    EXPECT_EQ(PegSample(sheet, EMPTY_HOLE_FRAME, 12, 0).a, 0.0f);

    // The marker glows around the hole, where the hole does not reach.
    EXPECT_GT(PegSample(sheet, CURRENT_ROW_FRAME, 11, 0).a, 0.5f);

    // The ready check field is clearly greener than the not-ready one.
    const Colour ready = PegSample(sheet, CHECK_READY_FRAME, 0, -8),
                 notReady = PegSample(sheet, CHECK_NOT_READY_FRAME, 0, -8);
    EXPECT_EQ(ready.a, 1.0f);
    EXPECT_EQ(notReady.a, 1.0f);
    EXPECT_GT(ready.g - (ready.r + ready.b) / 2, 0.25f);
    EXPECT_LT(std::fabs(notReady.g - (notReady.r + notReady.b) / 2), 0.1f);

    // Frames the game never draws stay empty.
    for (int unused : {9, 13, 14, 15})
        EXPECT_EQ(FrameCoverage(sheet, unused), 0.0f) << unused;
}

TEST(ArtworkPictures, MenuPlatesAndBoardCoverWhatLiesBelow) {
    const Canvas menu = MakeMenuStrip();
    ASSERT_EQ(menu.Width(), MENU_FRAME_WIDTH);
    ASSERT_EQ(menu.Height(), MENU_FRAME_HEIGHT * MENU_FRAME_COUNT);
    const Canvas board = MakeBoardPanel();
    ASSERT_EQ(board.Width(), BOARD_PICTURE_WIDTH);
    ASSERT_EQ(board.Height(), BOARD_PICTURE_HEIGHT);
    for (const Canvas* c : {&menu, &board})
        for (int y = 0; y < c->Height(); ++y)
            for (int x = 0; x < c->Width(); ++x)
                ASSERT_GT(c->At(x, y).a, 0.99f) << x << "," << y;

    // The labels are there: the two plates differ where the text is and the middle is inked.
    float difference = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 40; x < 120; ++x)
            difference +=
                ColourDistance(Sample(menu, x, y), Sample(menu, x, y + MENU_FRAME_HEIGHT));
    EXPECT_GT(difference, 50.0f);
}

TEST(ArtworkPictures, HeadPictureBlendsIntoTheBackdrop) {
    const Canvas head = MakeHeadPicture();
    ASSERT_EQ(head.Width(), HEAD_PICTURE_SIZE);
    const Rgba backdrop = BoardBackdrop();
    for (auto [x, y] : {std::pair{0, 0}, {HEAD_PICTURE_SIZE - 1, 0}, {0, HEAD_PICTURE_SIZE - 1}}) {
        const Colour c = Sample(head, x, y);
        EXPECT_LT(ColourDistance(c, Colour{backdrop.r, backdrop.g, backdrop.b, 1}), 0.01f);
    }
}

TEST(ArtworkFont, EveryLetterAndDigitHasItsOwnGlyph) {
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?";
    for (size_t i = 0; i < characters.size(); ++i) {
        ASSERT_TRUE(HasGlyph(characters[i])) << characters[i];
        for (size_t j = 0; j < i; ++j) {
            bool same = true;
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int column = 0; column < kGlyphWidth; ++column)
                    same &= GlyphPixel(characters[i], column, row) ==
                            GlyphPixel(characters[j], column, row);
            EXPECT_FALSE(same) << characters[i] << " and " << characters[j];
        }
    }
    EXPECT_FALSE(HasGlyph('a'));
}

}  // namespace
