// Damaged picture files (TGA, BMP, PNG, JPG, DDS) through every image loader (memory, file, strip,
// pack entry, loading into a buffer), damaged packs through the pack loaders, and font entries of
// any text. A damaged picture gives handle 0, takes no registry slot and draws nothing; the
// program goes on.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3dx9.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ardelix/fonts.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/packs.h"
#include "images/image_record.h"
#include "packs/pack_writer.h"
#include "reliability/damaged_files.h"
#include "support/back_buffer_pixels.h"
#include "support/display_mode_fixture.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/test_pictures.h"

namespace {

// CRC-32 in the reflected form that PNG chunks use: it starts from all ones, takes the lowest bit
// first and inverts the result. Formats() needs it to seal a forged IHDR chunk.
uint32_t Crc32(const uint8_t* data, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied exactly when the bit shifted out was 1, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// An empty vector still creates a file of zero bytes; only the write is skipped, since data() may
// then be null. A failed ASSERT leaves this helper alone, and the calling test runs on.
void WriteAll(const std::string& path, const FileBytes& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// One row of the damage table: `good` is the intact file, `header` the length in bytes of its
// leading structures, and `forgeries` the edits that make a declared size far too large.
struct PictureFormat {
    const char* name;
    FileBytes good;
    size_t header;
    std::vector<SizeForgery> forgeries;
};

// Has D3DX encode a 32 x 32 gradient, so the display must be up before this is called. When the
// save yields no buffer the result is empty, which the size check in GoodPicturesOfEveryFormatLoad
// catches.
FileBytes SavedBy(D3DXIMAGE_FILEFORMAT format) {
    IDirect3DTexture9* texture = nullptr;
    D3DXCreateTexture(D3DDevice(), 32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    // Rows lie locked.Pitch bytes apart, which may be more than 32 * 4 = 128, so each row address
    // is computed from the pitch. Red grows with x and blue with y; the largest value, 31 * 8 =
    // 248, still fits its byte.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
                0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8);
    texture->UnlockRect(0);
    ID3DXBuffer* buffer = nullptr;
    IDirect3DSurface9* surface = nullptr;
    // GetSurfaceLevel adds a reference of its own, so the surface has to be released as well as
    // the texture.
    texture->GetSurfaceLevel(0, &surface);
    D3DXSaveSurfaceToFileInMemory(&buffer, format, surface, nullptr, nullptr);
    surface->Release();
    FileBytes bytes;
    if (buffer) {
        const uint8_t* p = static_cast<const uint8_t*>(buffer->GetBufferPointer());
        bytes.assign(p, p + buffer->GetBufferSize());
        buffer->Release();
    }
    texture->Release();
    return bytes;
}

// Finds the frame header by its marker, FF C0 (baseline) or FF C2 (progressive), starting after
// the two-byte start-of-image marker. Returns the offset of the FF, or 0 when there is none.
size_t JpegFrameStart(const FileBytes& b) {
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) return i;
    return 0;
}

std::vector<PictureFormat> Formats() {
    std::vector<PictureFormat> formats;
    formats.push_back({"tga",
                       MakeTga(32, 32, [](int x, int y) { return 0xFF000000u | x << 3 | y << 11; }),
                       18,
                       {{"width and height", [](FileBytes* b) {
                             // A TGA header keeps width at byte 12 and height at byte 14, 16 bits
                             // each; 0xFFFF is the largest value either can declare.
                             PutLe16(b, 12, 0xFFFF);
                             PutLe16(b, 14, 0xFFFF);
                         }}}});
    formats.push_back({"bmp",
                       SavedBy(D3DXIFF_BMP),
                       54,
                       {{"width and height",
                         [](FileBytes* b) {
                             // The 54 bytes are the 14-byte file header and the 40-byte
                             // information header. Width and height are at 18 and 22, and the
                             // offset of the pixels is at 10.
                             PutLe32(b, 18, 0x7FFFFFFF);
                             PutLe32(b, 22, 0x7FFFFFFF);
                         }},
                        {"pixel offset", [](FileBytes* b) { PutLe32(b, 10, 0x7FFFFFF0); }}}});
    formats.push_back({"png", SavedBy(D3DXIFF_PNG), 33, {{"width and height", [](FileBytes* b) {
                                                              PutBe32(b, 16, 0x7FFFFFFF);
                                                              PutBe32(b, 20, 0x7FFFFFFF);
                                                              // The checksum covers the chunk type and its 13 data
                                                              // bytes, 17 in all from byte 12. Without a new one a
                                                              // decoder could refuse the chunk for its checksum
                                                              // and never look at the forged size.
                                                              PutBe32(b, 29,
                                                                      Crc32(b->data() + 12, 17));
                                                          }}}});
    const FileBytes jpg = SavedBy(D3DXIFF_JPG);
    const size_t frame = JpegFrameStart(jpg);
    // From the marker the frame segment takes 2 + 17 = 19 bytes for three components, with height
    // at +5 and width at +7, high byte first. `frame` is captured by value because the lambda
    // outlives this function.
    formats.push_back({"jpg", jpg, frame + 19, {{"width and height", [frame](FileBytes* b) {
                                                     PutBe16(b, frame + 5, 0xFFFF);
                                                     PutBe16(b, frame + 7, 0xFFFF);
                                                 }}}});
    formats.push_back({"dds", SavedBy(D3DXIFF_DDS), 128, {{"width and height", [](FileBytes* b) {
                                                               PutLe32(b, 12, 0x7FFFFFFF);
                                                               PutLe32(b, 16, 0x7FFFFFFF);
                                                           }}}});
    return formats;
}

class BadFiles : public DisplayModeSuite<320, 240, DisplayKind::TwoD> {
protected:
    static void SetUpTestSuite() {
        // The folder is made before the display comes up and deleted after it has gone down, so it
        // exists for as long as the shared display does.
        folder = new TempWorkingFolder();
        DisplayModeSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        DisplayModeSuite::TearDownTestSuite();
        delete folder;
    }
    void SetUp() override {
        // Each test starts with the back buffer as target and one known colour in it, so a test
        // can tell that nothing was drawn by comparing pixels.
        SetDrawTarget(BackBufferHandle());
        SetClearColorARGB(0xFF204060);
        ClearScreen();
    }
    static TempWorkingFolder* folder;
};
TempWorkingFolder* BadFiles::folder = nullptr;

TEST_F(BadFiles, GoodPicturesOfEveryFormatLoad) {
    // The damaged versions below are made from these; each must be a real picture to begin with.
    for (const PictureFormat& format : Formats()) {
        SCOPED_TRACE(format.name);
        // Also proves that the encoder produced something, and that there is picture data after
        // the header to be damaged.
        ASSERT_GT(format.good.size(), format.header);
        const int32_t image = LoadImageMemory(format.good.data(), uint32_t(format.good.size()));
        EXPECT_EQ(GetImageWidth(image), 32);
        DeleteImage(image);
    }
}

TEST_F(BadFiles, DamagedPicturesGiveZeroThroughEveryLoader) {
    const std::vector<uint32_t> screen = ReadBackBuffer().argb;
    // Compared again after the last loader has run: handles of 0 alone would not show a registry
    // slot left behind by a failed load.
    const int32_t slots = Images()->images.Count();
    PackLayout layout;
    std::vector<std::string> names;
    int files = 0;
    for (const PictureFormat& format : Formats()) {
        int i = 0;
        for (const DamagedFile& damaged :
             DamagedVersions(format.good, format.header, format.forgeries)) {
            const std::string where = std::string(format.name) + ": " + damaged.what;
            // The number restarts for each format, but the extension keeps the names apart
            // (bad0.tga, bad0.bmp), as they also become entry names in one shared pack.
            const std::string path = std::string("bad") + std::to_string(i++) + "." + format.name;
            WriteAll(path, damaged.bytes);
            ++files;
            const uint32_t size = uint32_t(damaged.bytes.size());
            EXPECT_EQ(LoadImageMemory(damaged.bytes.data(), size), 0) << where;
            EXPECT_EQ(LoadImageStripMemory(damaged.bytes.data(), size, 8, 8, 0, 4), 0) << where;
            EXPECT_EQ(LoadImageFile(path.c_str()), 0) << where;
            EXPECT_EQ(LoadImageStripFile(path.c_str(), 8, 8, 0, 4), 0) << where;
            // This loader's result is not looked at; the proof is that the back buffer still
            // equals the picture taken at the start of the test.
            LoadFileIntoBuffer(BackBufferHandle(), path.c_str());
            EXPECT_TRUE(ReadBackBuffer().argb == screen) << where << ": drawn into the buffer";
            layout.files.push_back({path, damaged.bytes});
            names.push_back(where);
        }
    }
    std::string error;
    ASSERT_TRUE(WritePackFile("bad.qdf", 210, layout, PackEncoding::Lz, &error)) << error;
    MountPack("bad.qdf");
    // names[i] describes layout.files[i], because the loop above appends to both together.
    for (size_t i = 0; i < layout.files.size(); ++i) {
        EXPECT_EQ(LoadImageFromPack(layout.files[i].path.c_str()), 0) << names[i];
        EXPECT_EQ(LoadImageStripFromPack(layout.files[i].path.c_str(), 8, 8, 0, 4), 0) << names[i];
    }
    UnmountPack();
    EXPECT_EQ(Images()->images.Count(), slots) << "a failed load took a slot";
    // Seven loaders: five called directly for each file, and two that read it from the pack.
    std::printf("bad pictures: %d damaged files x 7 loaders\n", files);
}

TEST_F(BadFiles, DamagedPacksGiveZeroFromThePackLoaders) {
    PackLayout layout;
    layout.files = {{"PINS.TGA", SolidTga(16, 16, 0xFFFF0000)},
                    {"font.txt", FileBytes{'A', 'r', 'i', 'a', 'l', ' ', '1', '4'}}};
    std::string error;
    ASSERT_TRUE(WritePackFile("good.qdf", 210, layout, PackEncoding::Lz, &error)) << error;
    const FileBytes good = ReadWholeFile("good.qdf");
    MountPack("good.qdf");
    const int32_t image = LoadImageFromPack("PINS.TGA"), font = LoadFontFromPack("font.txt");
    UnmountPack();
    // Checked only after UnmountPack, so a failing assertion does not leave the pack mounted for
    // the next test.
    ASSERT_NE(image, 0);
    ASSERT_NE(font, 0);
    // The parentheses around DeleteFont in the next line, and around SelectFont further down, keep
    // function-like macros of those names, such as those in windowsx.h, from being expanded.
    DeleteImage(image);
    (DeleteFont)(font);

    const std::vector<SizeForgery> forgeries = {
        {"entry total", [](FileBytes* b) { PutLe32(b, 16, 0xFFFFFFFF); }}};
    // The 20 header bytes end with the 32-bit entry total at offset 16. Entries are asked for both
    // by name and by index, in the order the layout lists them: 0 is the picture, 1 the font.
    for (const DamagedFile& damaged : DamagedVersions(good, 20, forgeries)) {
        SCOPED_TRACE(damaged.what);
        WriteAll("damaged.qdf", damaged.bytes);
        MountPack("damaged.qdf");
        EXPECT_EQ(LoadImageFromPack("PINS.TGA"), 0);
        EXPECT_EQ(LoadImageFromPackEntry(0), 0);
        EXPECT_EQ(LoadFontFromPack("font.txt"), 0);
        EXPECT_EQ(LoadFontFromPackEntry(1), 0);
        UnmountPack();
    }
}

// A font entry is a face name and a height given to Windows: any text either makes a font that
// measures and draws, or gives 0.
TEST_F(BadFiles, FontEntriesOfAnyTextLoadOrGiveZero) {
    PackLayout layout;
    // The heights include 2147483647, the largest 32-bit signed value, and the 600-letter face is
    // far longer than the 32 characters a Windows LOGFONT can hold.
    layout.files = {{"empty", {}},
                    {"no height", FileBytes{'A', 'r', 'i', 'a', 'l'}},
                    {"huge", FileBytes{'A', ' ', '2', '1', '4', '7', '4', '8', '3', '6', '4', '7'}},
                    {"negative", FileBytes{'A', ' ', '-', '9', '9', '9', '9', '9', '9', '9'}},
                    {"long face", FileBytes(600, 'F')}};
    FileBytes noise(300);
    // A fixed seed gives the same noise bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (uint8_t& b : noise)
        b = uint8_t(rng());
    layout.files.push_back({"noise", noise});
    std::string error;
    ASSERT_TRUE(WritePackFile("fonts.qdf", 210, layout, PackEncoding::Raw, &error)) << error;
    MountPack("fonts.qdf");
    for (const PackInputFile& entry : layout.files) {
        const int32_t font = LoadFontFromPack(entry.path.c_str());
        if (font == 0) continue;
        (SelectFont)(font);
        MeasureTextWidth("Quintorella");
        DrawTextAt(10, 10, "Quintorella", 0, 0);
        (SelectFont)(1);
        (DeleteFont)(font);
    }
    UnmountPack();
    // Font 1 is selected again before each loaded font is deleted, so this measures with the
    // default font and not with a deleted one.
    EXPECT_GT(MeasureTextWidth("Quintorella"), 0u) << "the default font is still there";
}

}  // namespace
