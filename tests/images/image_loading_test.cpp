// Making images on a real device: strips cut cell by cell, texture extents, handle points, size
// and scale arithmetic, tint and alpha, slot reuse, failed loads and handles or frames that name
// nothing (which must neither crash nor touch another image).
#include "support/image_device_fixture.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "support/temp_folder.h"
#include "support/trace_capture.h"

namespace {

// Each test makes images through the handle-based image calls and checks the result by reading
// pixels, the getters or the record behind the handle. Test sheets give each 32 x 32 cell a colour
// computed from its index, so one pixel tells which cell ended up in a frame: cell 0 is 0xFF08FF40
// and cell 15 is 0xFFF80F40. Indexes must stay within 0 to 15, because from 16 on the red term no
// longer fits its byte and spills into alpha. A frame is read by selecting it first and then
// passing the returned handle to the pixel reader.
uint32_t CellColour(int cell) {
    return 0xFF000000u | static_cast<uint32_t>(cell * 16 + 8) << 16 |
           static_cast<uint32_t>(255 - cell * 16) << 8 | 0x40;
}

// A sheet of 32 x 32 cells, four per row, each in its own colour.
std::vector<uint8_t> Sheet(int width, int height) {
    // Integer division turns a pixel into its cell: (40, 70) is in row 2, column 1, so its cell is
    // 2 * 4 + 1 = 9. The factor 4 ties the numbering to sheets 128 pixels wide.
    return MakeTga(width, height, [](int x, int y) { return CellColour((y / 32) * 4 + x / 32); });
}

class ImageLoading : public ImageDevice {};

TEST_F(ImageLoading, StripCutsFramesRowByRowFromTheTopLeftCell) {
    const std::vector<uint8_t> sheet = Sheet(128, 128);
    const int32_t strip =
        LoadImageStripMemory(sheet.data(), static_cast<uint32_t>(sheet.size()), 32, 32, 0, 16);
    ASSERT_NE(strip, 0);
    EXPECT_EQ(GetImageWidth(strip), 32);
    EXPECT_EQ(GetImageHeight(strip), 32);
    EXPECT_EQ(LookupImage(strip)->frameCount, 16u);
    for (int frame = 0; frame < 16; ++frame) {
        // Selecting returns the image's own handle, not a new one; the choice of frame is
        // remembered in the image and the pixel reads below depend on it. Testing two opposite
        // corners shows that the whole cell was cut, since an offset of one pixel would bring in a
        // neighbour's colour.
        const int32_t buffer = SelectImageFrame(strip, frame);
        ASSERT_EQ(buffer, strip);
        EXPECT_EQ(ReadBufferPixel(0, 0, buffer), CellColour(frame)) << "frame " << frame;
        EXPECT_EQ(ReadBufferPixel(31, 31, buffer), CellColour(frame)) << "frame " << frame;
    }
    DeleteImage(strip);
}

// The first-frame argument (3 here) is added only when drawing. Selecting a frame uses the plain
// index, so frame 0 read directly is cell 0, while frame 0 drawn is cell 3.
TEST_F(ImageLoading, FirstFrameOffsetsDrawingNotCutting) {
    const std::vector<uint8_t> sheet = Sheet(128, 128);
    const int32_t strip =
        LoadImageStripMemory(sheet.data(), static_cast<uint32_t>(sheet.size()), 32, 32, 3, 16);
    ASSERT_NE(strip, 0);
    EXPECT_EQ(ReadBufferPixel(4, 4, SelectImageFrame(strip, 0)),
              CellColour(0));          // cutting starts at cell 0
    DrawImageFrame(strip, 10, 10, 0);  // drawing frame 0 shows cell 3
    // The expected colour loses its alpha byte because the screen helper returns only the red,
    // green and blue bits.
    EXPECT_EQ(ScreenAt(20, 20), CellColour(3) & 0xFFFFFF);
    // Without this clear, the cell drawn above would still cover (20, 20) and the check that
    // nothing is drawn could not hold.
    ClearTo(0xFF000000);
    DrawImageFrame(strip, 10, 10, 13);  // 3 + 13 = 16: past the last frame, nothing drawn
    EXPECT_EQ(ScreenAt(20, 20), 0u);
    DeleteImage(strip);
}

TEST_F(ImageLoading, FramesBeyondTheSheetAreEmptyAndBadFrameSizesFail) {
    const std::vector<uint8_t> sheet = Sheet(128, 64);  // holds 8 cells
    const uint32_t size = static_cast<uint32_t>(sheet.size());
    // Asking for 12 frames from a sheet of 8 cells still succeeds: frames 0 to 7 hold cells, and
    // frames 8 to 11 exist and can be selected but read as 0.
    const int32_t strip = LoadImageStripMemory(sheet.data(), size, 32, 32, 0, 12);
    ASSERT_NE(strip, 0);
    EXPECT_EQ(ReadBufferPixel(5, 5, SelectImageFrame(strip, 7)), CellColour(7));
    EXPECT_EQ(ReadBufferPixel(5, 5, SelectImageFrame(strip, 8)), 0u);
    EXPECT_EQ(ReadBufferPixel(5, 5, SelectImageFrame(strip, 11)), 0u);
    DeleteImage(strip);
    EXPECT_EQ(LoadImageStripMemory(sheet.data(), size, 256, 32, 0, 4), 0)
        << "frame wider than the sheet";
    EXPECT_EQ(LoadImageStripMemory(sheet.data(), size, 0, 32, 0, 4), 0);
    EXPECT_EQ(LoadImageStripMemory(sheet.data(), size, 32, 32, 0, 0), 0);
}

TEST_F(ImageLoading, TextureExtentsOfAPictureSmallerThanItsTexture) {
    const int32_t image = LoadPicture(SolidTga(100, 60, 0xFF336699));
    ASSERT_NE(image, 0);
    uint32_t texWidth, texHeight;
    // The texture's real size is asked from the texture because the device may give one larger
    // than the picture. The extents are the share of it that the picture fills.
    TextureLevelSize(LookupImage(image)->textures[0].Get(), &texWidth, &texHeight, "test");
    EXPECT_FLOAT_EQ(LookupImage(image)->uMax, 100.0f / static_cast<float>(texWidth));
    EXPECT_FLOAT_EQ(LookupImage(image)->vMax, 60.0f / static_cast<float>(texHeight));
    // Exact values hold only when the device rounds up to 128 x 64: 100 / 128 = 0.78125 and 60 /
    // 64 = 0.9375. Other devices are covered by the general check above.
    if (texWidth == 128 && texHeight == 64) {
        EXPECT_FLOAT_EQ(LookupImage(image)->uMax, 0.78125f);
        EXPECT_FLOAT_EQ(LookupImage(image)->vMax, 0.9375f);
    }
    EXPECT_EQ(GetImageWidth(image), 100);
    EXPECT_EQ(GetImageHeight(image), 60);
    DeleteImage(image);
}

TEST_F(ImageLoading, AutoCentreAppliesToImagesMadeAfterwards) {
    const std::vector<uint8_t> sheet = Sheet(128, 128);
    const uint32_t size = static_cast<uint32_t>(sheet.size());
    const int32_t plain = LoadImageStripMemory(sheet.data(), size, 32, 32, 0, 16);
    SetAutoCentreHandles(1);
    const int32_t centred = LoadImageStripMemory(sheet.data(), size, 32, 32, 0, 16);
    const int32_t frames = CreateImageFrames(20, 10, 1);
    // Switching the setting off leaves handles that were already centred in place. They are half
    // the frame size, 32 / 2 = 16 for the strip and 10 and 5 for the 20 x 10 image, while the
    // image made before the setting keeps 0.
    SetAutoCentreHandles(0);
    EXPECT_EQ(GetImageHandleX(plain), 0);
    EXPECT_EQ(GetImageHandleY(plain), 0);
    EXPECT_EQ(GetImageHandleX(centred), 16);
    EXPECT_EQ(GetImageHandleY(centred), 16);
    EXPECT_EQ(GetImageHandleX(frames), 10);
    EXPECT_EQ(GetImageHandleY(frames), 5);
    for (int32_t h : {plain, centred, frames})
        DeleteImage(h);
}

TEST_F(ImageLoading, SizeScaleAndHandleArithmetic) {
    const std::vector<uint8_t> sheet = Sheet(128, 128);
    const int32_t strip =
        LoadImageStripMemory(sheet.data(), static_cast<uint32_t>(sheet.size()), 32, 32, 0, 16);
    // Scale factors are the new size over the frame size: 24 / 32 = 0.75 and 48 / 32 = 1.5.
    SetImageSize(strip, 24, 48);
    EXPECT_EQ(GetImageWidth(strip), 24);
    EXPECT_FLOAT_EQ(LookupImage(strip)->scaleX, 0.75f);
    EXPECT_FLOAT_EQ(LookupImage(strip)->scaleY, 1.5f);
    EXPECT_EQ(GetImageHandleX(strip), 0) << "resizing does not move the handle";
    // Centring works from the current size, not the 32 x 32 of the frame, which gives 24 / 2 = 12
    // and 48 / 2 = 24.
    CentreImageHandle(strip);
    EXPECT_EQ(GetImageHandleX(strip), 12);
    EXPECT_EQ(GetImageHandleY(strip), 24);

    // The record keeps its size as a float, so the test writes a fraction straight into it to show
    // that the getter drops the fraction instead of rounding to 25.
    LookupImage(strip)->width = 24.9f;
    EXPECT_EQ(GetImageWidth(strip), 24) << "read back truncated";

    SetImageSize(strip, 10, 10);
    // Two doublings take the width from 10 to 20 to 40, yet the stored factor is that of the last
    // call, 2.0, and neither the product 4.0 nor 40 / 32. The width therefore cannot be worked out
    // from the factor after such calls.
    ScaleImageSize(strip, 2.0f, 2.0f);
    ScaleImageSize(strip, 2.0f, 2.0f);
    EXPECT_EQ(GetImageWidth(strip), 40) << "sizes multiply";
    EXPECT_FLOAT_EQ(LookupImage(strip)->scaleX, 2.0f) << "factors are replaced";

    SetImageHandle(strip, -3, 7);
    EXPECT_EQ(GetImageHandleX(strip), -3);
    EXPECT_EQ(GetImageHandleY(strip), 7);
    DeleteImage(strip);
}

// Tint is one ARGB value with two independent writers: setting the colour keeps the alpha byte,
// and setting the alpha keeps the colour. Alpha is cut to its low byte as well, so -1 gives 0xFF.
TEST_F(ImageLoading, TintAndAlphaBytes) {
    const int32_t image = CreateImageFrames(4, 4, 1);
    EXPECT_EQ(LookupImage(image)->tint, 0xFFFFFFFFu);
    SetImageTint(image, 255, 0, 0);
    EXPECT_EQ(LookupImage(image)->tint, 0xFFFF0000u);
    SetImageAlpha(image, 128);
    EXPECT_EQ(LookupImage(image)->tint, 0x80FF0000u);
    SetImageTint(image, 0x112, 0x134, 0x156);  // low eight bits only
    EXPECT_EQ(LookupImage(image)->tint, 0x80123456u);
    SetImageAlpha(image, -1);
    EXPECT_EQ(LookupImage(image)->tint, 0xFF123456u);
    DeleteImage(image);
}

TEST_F(ImageLoading, DeletedHandlesAreReusedAndTheCountStays) {
    const int32_t a = CreateImageFrames(4, 4, 1), b = CreateImageFrames(4, 4, 1),
                  c = CreateImageFrames(4, 4, 1);
    // The handles must be consecutive so that b sits between two live images; deleting it then
    // leaves a hole in the middle of the list.
    ASSERT_EQ(b, a + 1);
    ASSERT_EQ(c, a + 2);
    const int32_t count = Images()->images.Count();
    DeleteImage(b);
    EXPECT_EQ(Images()->images.Count(), count);
    EXPECT_EQ(GetImageWidth(b), 0);
    // The new image takes the freed slot, so an old copy of b now names a different image, 8
    // pixels wide. Callers must drop a handle once they delete it.
    EXPECT_EQ(CreateImageFrames(8, 8, 1), b);
    EXPECT_EQ(GetImageWidth(b), 8);
    EXPECT_EQ(Images()->images.Count(), count);
    for (int32_t h : {a, b, c})
        DeleteImage(h);
}

TEST_F(ImageLoading, FailedLoadsGiveHandleZeroAndTakeNoSlot) {
    const int32_t before = Images()->images.Count();
    const std::vector<uint8_t> garbage(300, 0x5A);
    const std::vector<uint8_t> truncated = [] {
        std::vector<uint8_t> f = SolidTga(64, 64, 0xFFFFFFFF);
        // Forty bytes hold the 18-byte TGA header but only a sliver of the 64 x 64 pixels, so the
        // size can be read and decoding still fails.
        f.resize(40);
        return f;
    }();
    EXPECT_EQ(LoadImageFile("no such picture.png"), 0);
    EXPECT_EQ(LoadImageStripFile("no such picture.png", 8, 8, 0, 2), 0);
    EXPECT_EQ(LoadImageMemory(garbage.data(), static_cast<uint32_t>(garbage.size())), 0);
    EXPECT_EQ(LoadImageMemory(truncated.data(), static_cast<uint32_t>(truncated.size())), 0);
    EXPECT_EQ(LoadImageMemory(nullptr, 100), 0);
    EXPECT_EQ(LoadImageMemory(garbage.data(), 0), 0);
    EXPECT_EQ(LoadImageStripMemory(nullptr, 100, 8, 8, 0, 2), 0);
    EXPECT_EQ(
        LoadImageStripMemory(garbage.data(), static_cast<uint32_t>(garbage.size()), 8, 8, 0, 2), 0);
    EXPECT_EQ(CreateImageFrames(0, 8, 1), 0);
    EXPECT_EQ(CreateRenderImage(8, 0), 0);
    // The count is compared after all the failures together, so a slot taken by any one of them
    // would show here.
    EXPECT_EQ(Images()->images.Count(), before);
}

// A missing file and a damaged picture each leave one trace line naming the failed D3DX call, the
// loader and the file; a picture that loads leaves none.
TEST_F(ImageLoading, FailedLoadsAreTracedWithLoaderAndFile) {
    TempWorkingFolder folder;
    std::vector<uint8_t> damaged = SolidTga(64, 64, 0xFFFFFFFF);
    damaged.resize(40);
    for (const auto& [name, bytes] : {std::make_pair("damaged.tga", damaged),
                                      std::make_pair("good.tga", SolidTga(8, 8, 0xFF00FF00))}) {
        std::FILE* file = std::fopen(name, "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // Capture starts after the files are written and the good picture is loaded first, so an empty
    // trace shows that a successful load is silent.
    TraceCapture trace;
    const int32_t good = LoadImageFile("good.tga");
    EXPECT_NE(good, 0);
    EXPECT_TRUE(trace.Lines().empty());
    DeleteImage(good);

    // The missing file fails at its header; the truncated one has a whole header and fails in
    // decoding.
    struct Case {
        const char* path;
        const char* call;
        const char* where;
    };
    for (const Case& c :
         {Case{"no such picture.png", "D3DXGetImageInfoFromFileA failed",
               "in LoadImageFile(\"no such picture.png\")"},
          Case{"damaged.tga", "D3DXCreateTextureFromFileExA failed D3DXERR_INVALIDDATA",
               "in LoadImageFile(\"damaged.tga\")"}}) {
        SCOPED_TRACE(c.path);
        // Each case expects exactly one line, so the lines of the case before must be dropped
        // first.
        trace.Clear();
        EXPECT_EQ(LoadImageFile(c.path), 0);
        // This has to stop the test on a mismatch, because the message below reads the first line,
        // which must exist.
        ASSERT_EQ(trace.Lines().size(), 1u);
        EXPECT_EQ(trace.LinesWith({std::string("ardelix: ") + c.call, c.where}).size(), 1u)
            << trace.Lines()[0];
    }
    trace.Clear();
    EXPECT_EQ(LoadImageMemory(damaged.data(), static_cast<uint32_t>(damaged.size())), 0);
    ASSERT_EQ(trace.Lines().size(), 1u);
    // A load from memory has no file to name, so its line ends in empty parentheses after the
    // loader.
    EXPECT_EQ(
        trace.LinesWith({"D3DXCreateTextureFromFileInMemoryEx failed", "in LoadImageMemory()"})
            .size(),
        1u)
        << trace.Lines()[0];
}

TEST_F(ImageLoading, HandlesAndFramesThatNameNothingChangeNothing) {
    const int32_t keeper = LoadPicture(SolidTga(16, 16, 0xFF00FF00));
    const int32_t gone = CreateImageFrames(4, 4, 1);
    // No image is created after this point, since a new one would take the freed slot and make the
    // handle valid again.
    DeleteImage(gone);
    // The values cover zero, negatives, both ends of the integer range, a number beyond the list
    // and a slot that was used and freed.
    const int32_t invalid[] = {0, -2, INT32_MIN, INT32_MAX, Images()->images.Count() + 1, gone};
    for (int32_t h : invalid) {
        SCOPED_TRACE(h);
        EXPECT_EQ(GetImageWidth(h), 0);
        EXPECT_EQ(GetImageHandleY(h), 0);
        SetImageSize(h, 5, 5);
        ScaleImageSize(h, 2, 2);
        SetImageHandle(h, 1, 1);
        CentreImageHandle(h);
        SetImageTint(h, 1, 2, 3);
        SetImageAlpha(h, 0);
        EXPECT_EQ(SelectImageFrame(h, 0), 0);
        EXPECT_EQ(DuplicateImage(h), 0);
        DrawImageFrame(h, 0, 0, 0);
        DrawImageFrameOpaque(h, 0, 0, 0);
        DrawImageRegion(h, 0, 0, 0, 0, 4, 4, 0);
        TileImageFrame(h, 0, 0, 0);
        DrawImageWrapped(h, 0, 0, 3, 3, 0);
        EXPECT_FALSE(ImageBoxesOverlap(h, 0, 0, keeper, 0, 0));
        EXPECT_FALSE(ImageBoxOverlapsRect(h, 0, 0, 0, 0, 10, 10));
        EXPECT_FALSE(ImagePixelsOverlap(keeper, 0, 0, 0, h, 0, 0, 0));
        SetDrawTarget(h);
        EXPECT_FALSE(IsImageTargetActive());
        EXPECT_LT(LockDrawBuffer(h), 0);
        UnlockDrawBuffer(h);
        EXPECT_EQ(ReadLockedPixel(0, 0, h), 0u);
        WriteLockedPixel(0, 0, 0xFFFFFFFF, h);
        EXPECT_EQ(ReadBufferPixel(0, 0, h), 0u);
        const uint32_t block[16] = {};
        WriteImagePixels(h, block, 0);
        SaveBufferToFile(h, "invalid.bmp");
        LoadFileIntoBuffer(h, "invalid.bmp");
        // The live image is used once as target and once as source. If the bad handle were taken
        // for some real buffer, the copy into the 4 x 4 corner would change pixel (3, 3), which is
        // read at the end.
        BlitBufferRect(0, 0, 4, 4, 0, 0, h, keeper);
        BlitBufferRect(0, 0, 4, 4, 0, 0, keeper, h);
        GrabBufferIntoImage(h, 0, 0, 0);
        DeleteImage(h);
    }
    EXPECT_EQ(GetFileAttributesA("invalid.bmp"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ScreenAt(0, 0), 0u) << "nothing was drawn";
    // Frames outside the image.
    for (int32_t frame : {1, -1, 1000}) {
        // The image has a single frame, so 1 is the first index past the end.
        EXPECT_EQ(SelectImageFrame(keeper, frame), 0);
        DrawImageFrame(keeper, 0, 0, frame);
        EXPECT_FALSE(ImagePixelsOverlap(keeper, 0, 0, frame, keeper, 0, 0, 0));
        // The block is a full 16 x 16 frame of zeros: if a bad index fell back to frame 0, the
        // green picture would be wiped and the last pixel check would fail.
        const uint32_t block[256] = {};
        WriteImagePixels(keeper, block, frame);
        SaveImageFrame(keeper, "frame.bmp", frame);
    }
    EXPECT_EQ(GetFileAttributesA("frame.bmp"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ScreenAt(0, 0), 0u);
    // The live image is untouched by all of it.
    EXPECT_EQ(GetImageWidth(keeper), 16);
    EXPECT_EQ(GetImageHandleX(keeper), 0);
    EXPECT_EQ(LookupImage(keeper)->tint, 0xFFFFFFFFu);
    EXPECT_EQ(ReadBufferPixel(3, 3, keeper), 0xFF00FF00u);
    DeleteImage(keeper);
}

TEST_F(ImageLoading, DuplicateCopiesFramesAndSettings) {
    const std::vector<uint8_t> sheet = Sheet(128, 64);
    const int32_t strip =
        LoadImageStripMemory(sheet.data(), static_cast<uint32_t>(sheet.size()), 32, 32, 2, 8);
    SetImageSize(strip, 40, 20);
    SetImageHandle(strip, 4, 6);
    SetImageTint(strip, 10, 20, 30);
    const int32_t copy = DuplicateImage(strip);
    ASSERT_NE(copy, 0);
    const ImageRecord* c = LookupImage(copy);
    EXPECT_EQ(c->frameCount, 8u);
    EXPECT_EQ(c->firstFrame, 2);
    EXPECT_EQ(GetImageWidth(copy), 40);
    EXPECT_EQ(GetImageHandleY(copy), 6);
    EXPECT_EQ(c->tint, LookupImage(strip)->tint);
    EXPECT_FLOAT_EQ(c->uMax, LookupImage(strip)->uMax);
    // Frames are compared by plain index, so the copied first frame of 2 does not shift the
    // expected colours.
    for (int frame = 0; frame < 8; ++frame) {
        EXPECT_EQ(ReadBufferPixel(30, 30, SelectImageFrame(copy, frame)), CellColour(frame))
            << frame;
    }
    // The source goes first on purpose: frame 5 of the copy must still be readable afterwards,
    // which shared textures released with the source would break.
    DeleteImage(strip);
    EXPECT_EQ(ReadBufferPixel(1, 1, SelectImageFrame(copy, 5)), CellColour(5))
        << "the copy owns its textures";
    DeleteImage(copy);
}

}  // namespace
