// Mounting and the image and font loaders on a real device: nothing loads before a pack is
// mounted or from a missing pack (which still blocks a second mount), a strip from a pack equals
// the same strip from its file, font entries give the face and height they name, entries that do
// not decode give 0, and the loaders free the entry bytes they used.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ardelix/packs.h"
#include "support/image_device_fixture.h"
#include "pack_test_files.h"
#include "packs/pack_mount.h"
#include "support/trace_capture.h"

namespace {

using namespace packtest;

// A 128 x 64 sheet of 32 x 32 cells, each with its own colour pattern.
Bytes StripSheet() {
    return MakeTga(128, 64, [](int x, int y) {
        const int cell = (y / 32) * 4 + x / 32;
        return 0xFF000000u | uint32_t(cell * 30) << 16 | uint32_t((x % 32) * 8) << 8 |
               uint32_t((y % 32) * 8);
    });
}

PackLayout LoaderLayout() {
    PackLayout layout;
    layout.files = {{"GFX\\strip.tga", StripSheet()},
                    {"GFX\\dot.tga", SolidTga(8, 4, 0xFF20A040)},
                    {"fonts\\arial.txt", Bytes{'A', 'r', 'i', 'a', 'l', ' ', '1', '4'}},
                    {"fonts\\nospace.txt", Bytes{'3', '0'}},
                    {"fonts\\nul.txt", Bytes{'A', 'r', 'i', 'a', 'l', ' ', '3', '0', 0, '9', '9'}}};
    return layout;
}

class PackLoaders : public ImageDevice {
protected:
    void SetUp() override {
        ImageDevice::SetUp();
        UnmountPack();
        WritePack("loaders210.qdf", 210, LoaderLayout(), PackEncoding::Lz);
        WritePack("loaders103.qdf", 103, LoaderLayout(), PackEncoding::Lz);
        WriteAll("strip.tga", StripSheet());
    }
    void TearDown() override {
        UnmountPack();
        for (const char* f : {"loaders210.qdf", "loaders103.qdf", "strip.tga", "damaged.qdf"})
            std::remove(f);
    }

    // Every pixel of every frame of a drawn opaque at (0, 0) and of b at (0, 40) agrees.
    void ExpectSameFrames(int32_t a, int32_t b, int frames, int width, int height) {
        for (int frame = 0; frame < frames; ++frame) {
            ClearTo(0xFF000000);
            DrawImageFrameOpaque(a, 0, 0, frame);
            DrawImageFrameOpaque(b, 0, 40, frame);
            const BackBufferPixels pixels = ReadBackBuffer();
            int differing = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    differing += pixels.At(x, y) != pixels.At(x, y + 40);
            }
            EXPECT_EQ(differing, 0) << "frame " << frame;
            EXPECT_NE(pixels.At(5, 5), 0u) << "frame " << frame << " drew nothing";
        }
    }

    static int32_t LineHeightOf(int32_t font) {
        SelectFont(font);
        const int32_t height = GetFontLineHeight();
        SelectFont(1);
        return height;
    }
};

TEST_F(PackLoaders, NothingLoadsBeforeAPackIsMounted) {
    EXPECT_EQ(MountedPack(), nullptr);
    EXPECT_EQ(LoadImageFromPack("GFX\\dot.tga"), 0);
    EXPECT_EQ(LoadImageFromPackEntry(0), 0);
    EXPECT_EQ(LoadImageStripFromPack("GFX\\strip.tga", 32, 32, 0, 8), 0);
    EXPECT_EQ(LoadImageStripFromPackEntry(0, 32, 32, 0, 8), 0);
    EXPECT_EQ(LoadFontFromPack("fonts\\arial.txt"), 0);
    EXPECT_EQ(LoadFontFromPackEntry(2), 0);
    UnmountPack();  // harmless without a pack
}

TEST_F(PackLoaders, AMissingPackStaysMountedUntilUnmounted) {
    MountPack("no-such-pack.qdf");
    EXPECT_EQ(LoadImageFromPack("GFX\\dot.tga"), 0);
    MountPack("loaders210.qdf");  // refused: a pack is mounted
    EXPECT_EQ(LoadImageFromPack("GFX\\dot.tga"), 0);
    EXPECT_EQ(LoadImageFromPackEntry(1), 0);
    UnmountPack();
    MountPack("loaders210.qdf");
    const int32_t dot = LoadImageFromPack("GFX\\dot.tga");
    EXPECT_NE(dot, 0);
    EXPECT_EQ(GetImageWidth(dot), 8);
    EXPECT_EQ(GetImageHeight(dot), 4);
    DeleteImage(dot);
}

TEST_F(PackLoaders, StripFromAPackEqualsTheStripFromItsFile) {
    const int32_t fromFile = LoadImageStripFile("strip.tga", 32, 32, 0, 8);
    ASSERT_NE(fromFile, 0);
    for (const char* pack : {"loaders210.qdf", "loaders103.qdf"}) {
        SCOPED_TRACE(pack);
        MountPack(pack);
        const int32_t byName = LoadImageStripFromPack(
            std::string(pack) == "loaders210.qdf" ? "\\gfx\\STRIP.tga\\" : "gfx\\STRIP.tga", 32, 32,
            0, 8);
        ASSERT_NE(byName, 0);
        EXPECT_EQ(GetImageWidth(byName), 32);
        EXPECT_EQ(GetImageHeight(byName), 32);
        ExpectSameFrames(fromFile, byName, 8, 32, 32);
        const int32_t byIndex = LoadImageStripFromPackEntry(0, 32, 32, 0, 8);
        ASSERT_NE(byIndex, 0);
        ExpectSameFrames(fromFile, byIndex, 8, 32, 32);
        // The loaders free the entry's bytes once the image exists (a released 1.03 entry also
        // forgets its name).
        if (GetPackVersion(MountedPack()) == 210) {
            EXPECT_EQ(GetPackEntryData(MountedPack(), 0), nullptr);
        } else {
            EXPECT_EQ(GetPackEntryName(MountedPack(), 0), nullptr);
        }
        UnmountPack();
        // Images outlive the pack they came from.
        EXPECT_EQ(GetImageWidth(byName), 32);
        DeleteImage(byName);
        DeleteImage(byIndex);
    }
    DeleteImage(fromFile);
}

TEST_F(PackLoaders, FontEntriesNameFaceAndHeight) {
    MountPack("loaders210.qdf");
    const int32_t arial = LoadFontFromPack("fonts\\arial.txt");
    ASSERT_NE(arial, 0);
    const int32_t direct14 = LoadFontFace("Arial", 14, 0, 0, 0);
    const int32_t direct30 = LoadFontFace("", 30, 0, 0, 0);
    ASSERT_NE(LineHeightOf(direct14), LineHeightOf(direct30));
    EXPECT_EQ(LineHeightOf(arial), LineHeightOf(direct14));
    // No space: empty face, the whole text is the height.
    const int32_t noSpace = LoadFontFromPack("fonts\\nospace.txt");
    ASSERT_NE(noSpace, 0);
    EXPECT_EQ(LineHeightOf(noSpace), LineHeightOf(direct30));
    // The text ends at a NUL: "Arial 30", not "Arial 30\09 9".
    const int32_t byIndex = LoadFontFromPackEntry(4);
    ASSERT_NE(byIndex, 0);
    EXPECT_EQ(LineHeightOf(byIndex), LineHeightOf(direct30));
    for (int32_t f : {arial, direct14, direct30, noSpace, byIndex})
        DeleteFont(f);
}

TEST_F(PackLoaders, MissingOrDamagedEntriesGiveZero) {
    Bytes pack = ReadWholeFile("loaders210.qdf");
    // Entry 1 (GFX\dot.tga): its record's size no longer matches what its block decodes to.
    // The GFX node follows the root node (12 bytes + 2 folder entries): counts, then 2 files.
    const size_t gfxFiles = 20 + 12 + 2 * 264 + 12;
    const size_t dotRecord = Read32(pack, gfxFiles + 264 + 260);
    Patch32(&pack, dotRecord, Read32(pack, dotRecord) + 1);
    // Entry 2 (fonts\arial.txt) likewise.
    const size_t fontsFiles = gfxFiles + 2 * 264;
    const size_t arialRecord = Read32(pack, fontsFiles + 12 + 260);
    Patch32(&pack, arialRecord, Read32(pack, arialRecord) + 1);
    WriteAll("damaged.qdf", pack);

    MountPack("damaged.qdf");
    ASSERT_EQ(GetPackVersion(MountedPack()), 210);
    TraceCapture trace;
    EXPECT_EQ(LoadImageFromPack("GFX\\dot.tga"), 0);
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"ardelix: the entry's bytes do not decode in "
                                                      "LoadImageFromPack(\"GFX\\dot.tga\")"});
    trace.Clear();
    EXPECT_EQ(LoadImageFromPack("GFX\\none.tga"), 0);
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"ardelix: no such entry in the mounted pack "
                                                      "in LoadImageFromPack(\"GFX\\none.tga\")"});
    EXPECT_EQ(LoadImageFromPackEntry(1), 0);
    EXPECT_EQ(LoadFontFromPack("fonts\\arial.txt"), 0);
    EXPECT_EQ(LoadImageFromPackEntry(GetPackEntryCount(MountedPack())), 0);
    EXPECT_EQ(LoadImageFromPackEntry(AllEntries), 0);
    EXPECT_EQ(LoadImageFromPackEntry(-1), 0);
    // The undamaged entries still load.
    const int32_t strip = LoadImageStripFromPack("GFX\\strip.tga", 32, 32, 0, 8);
    EXPECT_NE(strip, 0);
    DeleteImage(strip);
}

}  // namespace
