// Buffer files and screenshots on a real device: the saved format follows the upper-cased path,
// pictures load into image frames, render images and the screen, and numbered screenshots take the
// first free number (files and folders both take a number) at screen size or scaled.
#include "support/image_device_fixture.h"
#include "support/temp_folder.h"

#include <cstdio>
#include <string>

namespace {

// Saves pictures and screenshots through the image functions, then judges the files by reading
// them back. The first bytes give the format, D3DX gives the size, and loading a file into a
// buffer gives the pixels. Names are relative, and every test runs with a TempWorkingFolder held
// by the fixture. Within a test the order of calls matters, because later steps rely on files left
// or removed by earlier ones.
bool Exists(const char* name) {
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

// The first bytes of a file ("" when it cannot be read).
std::string Head(const char* name, size_t count) {
    std::string bytes(count, '\0');
    FILE* file = std::fopen(name, "rb");
    if (!file) return "";
    // Cutting the string to the bytes really read keeps a short file from being compared through
    // zero padding.
    bytes.resize(std::fread(&bytes[0], 1, count, file));
    std::fclose(file);
    return bytes;
}

enum class Kind { None, Bmp, Dds, Jpg, Png };

// An empty file and an unreadable one both give None, so None alone does not prove that a file is
// absent.
Kind KindOf(const char* name) {
    const std::string head = Head(name, 4);
    if (head.empty()) return Kind::None;
    // BMP and JPEG are told by two bytes, so only the start of the four-byte head is compared.
    if (head.compare(0, 2, "BM") == 0) return Kind::Bmp;
    if (head == "DDS ") return Kind::Dds;
    if (head.compare(0, 2, "\xFF\xD8") == 0) return Kind::Jpg;
    if (head == "\x89PNG") return Kind::Png;
    return Kind::None;
}

D3DXIMAGE_INFO InfoOf(const char* name) {
    // The result of the call is not checked. Starting from zero means an unfilled structure shows
    // size 0, which the size checks reject.
    D3DXIMAGE_INFO info = {};
    D3DXGetImageInfoFromFileA(name, &info);
    return info;
}

class BufferFiles : public ImageDevice {
protected:
    TempWorkingFolder folder;
};

TEST_F(BufferFiles, FormatFollowsTheUpperCasedPath) {
    // The expected kind of a.bmp.png is Bmp: an earlier .bmp in the path wins over the .png at its
    // end.
    const struct {
        const char* path;
        Kind kind;
    } cases[] = {
        {"shot.jpg", Kind::Jpg},     {"SHOT2.JPG", Kind::Jpg}, {"a.bmp.png", Kind::Bmp},
        {"b.png", Kind::Png},        {"c.Dds", Kind::Dds},     {"d.tga", Kind::None},
        {"noextension", Kind::None},
    };
    const int32_t image = LoadPicture(SolidTga(16, 8, 0xFF336699));
    const int32_t canvas = CreateRenderImage(16, 8);
    const int32_t buffers[] = {BackBufferHandle(), image, canvas};
    for (int32_t buffer : buffers) {
        for (const auto& c : cases) {
            // The low byte of the handle keeps the names of the three buffers apart. The back
            // buffer gives 255, hence 255_b.png below.
            const std::string path = std::to_string(buffer & 0xFF) + "_" + c.path;
            SaveBufferToFile(buffer, path.c_str());
            EXPECT_EQ(KindOf(path.c_str()), c.kind) << path;
            if (c.kind == Kind::None) {
                EXPECT_FALSE(Exists(path.c_str())) << path;
            }
        }
    }
    EXPECT_EQ(InfoOf("255_b.png").Width, 800u);
    // The name is built here from the whole handle, so it matches the saved one only while the
    // handle is below 256.
    EXPECT_EQ(InfoOf((std::to_string(image) + "_b.png").c_str()).Height, 8u);
    SaveImageFrame(image, "frame.png", 0);
    EXPECT_EQ(KindOf("frame.png"), Kind::Png);
    DeleteImage(image);
    DeleteImage(canvas);
}

TEST_F(BufferFiles, SavedPicturesLoadBackIntoBuffers) {
    const int32_t source =
        LoadPicture(MakeTga(32, 16, [](int x, int) { return x < 16 ? 0xFFFF0000u : 0xFF0000FFu; }));
    SaveBufferToFile(source, "halves.bmp");
    DeleteImage(source);

    const int32_t plain = CreateImageFrames(32, 16, 2);
    LoadFileIntoBuffer(SelectImageFrame(plain, 1), "halves.bmp");
    EXPECT_EQ(ReadBufferPixel(2, 2, SelectImageFrame(plain, 1)), 0xFFFF0000u);
    // No frame is selected again here, so the check relies on frame 1 still being the current one
    // of the image.
    EXPECT_EQ(ReadBufferPixel(20, 2, plain), 0xFF0000FFu);

    const int32_t canvas = CreateRenderImage(64, 32);  // the picture is stretched to its size
    LoadFileIntoBuffer(canvas, "halves.bmp");
    // The 32 pixel picture doubles to 64, which moves the colour seam from x = 16 to 32. The two
    // reads lie on either side of it.
    EXPECT_EQ(ReadBufferPixel(30, 20, canvas), 0xFFFF0000u);
    EXPECT_EQ(ReadBufferPixel(34, 20, canvas), 0xFF0000FFu);

    LoadFileIntoBuffer(BackBufferHandle(), "halves.bmp");  // stretched over the screen
    // Stretched 25 times to 800 pixels, the seam falls at x = 400.
    EXPECT_EQ(ScreenAt(390, 300), 0xFF0000u);
    EXPECT_EQ(ScreenAt(410, 300), 0x0000FFu);
    LoadFileIntoBuffer(BackBufferHandle(), "missing.bmp");
    EXPECT_EQ(ScreenAt(390, 300), 0xFF0000u) << "a missing file changes nothing";
    DeleteImage(plain);
    DeleteImage(canvas);

    // A sheet saved to a file and cut again from the file.
    const int32_t sheet = LoadPicture(MakeTga(
        64, 64, [](int x, int y) { return x < 32 && y >= 32 ? 0xFF00FF00u : 0xFF808080u; }));
    SaveBufferToFile(sheet, "sheet.png");
    DeleteImage(sheet);
    const int32_t strip = LoadImageStripFile("sheet.png", 32, 32, 0, 4);
    ASSERT_NE(strip, 0);
    // Frames are cut across and then down, so the green lower left quarter is frame 2 and the grey
    // lower right one is frame 3.
    EXPECT_EQ(ReadBufferPixel(1, 1, SelectImageFrame(strip, 2)), 0xFF00FF00u);
    EXPECT_EQ(ReadBufferPixel(1, 1, SelectImageFrame(strip, 3)), 0xFF808080u);
    DeleteImage(strip);
}

TEST_F(BufferFiles, NumberedScreenshotsTakeTheFirstFreeNumber) {
    ClearTo(0xFF00FF00);
    SaveScreenshotNumbered("ZRshot.jpg");
    EXPECT_EQ(KindOf("ZRshot0000.jpg"), Kind::Jpg);
    SaveScreenshotNumbered("ZRshot.jpg");
    EXPECT_TRUE(Exists("ZRshot0001.jpg"));
    // This leaves a gap below 0001, so the next save must search from zero and not go on from the
    // last number used.
    DeleteFileA("ZRshot0000.jpg");
    SaveScreenshotNumbered("ZRshot.jpg");
    EXPECT_TRUE(Exists("ZRshot0000.jpg")) << "a freed number is used again";
    // 0000 and 0001 are both taken by now, so 0002 would be next if the folder did not block it.
    CreateDirectoryA("ZRshot0002.jpg", nullptr);
    SaveScreenshotNumbered("ZRshot.jpg");
    EXPECT_TRUE(Exists("ZRshot0003.jpg")) << "a folder takes its number";
    EXPECT_EQ(GetFileAttributesA("ZRshot0002.jpg") & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // A name without an extension gets the number and then .bmp.
    SaveScreenshotNumbered("plain");
    EXPECT_EQ(KindOf("plain0000.bmp"), Kind::Bmp);
    const D3DXIMAGE_INFO info = InfoOf("ZRshot0001.jpg");
    EXPECT_EQ(info.Width, 800u);
    EXPECT_EQ(info.Height, 600u);
}

TEST_F(BufferFiles, ScaledScreenshotHasTheRequestedSizeAndPicture) {
    ClearTo(0xFF0000FF);
    SetDrawColorARGB(0xFFFF0000);
    DrawRectangle(0, 0, 400, 600, 1);  // left half red, right half blue
    // 800 x 600 shrinks by 20 on both axes, so the seam at x = 400 lands on x = 20, well away from
    // the reads at 5 and 35.
    SaveScreenshotScaled("small.bmp", 40, 30);
    const D3DXIMAGE_INFO info = InfoOf("small0000.bmp");
    EXPECT_EQ(info.Width, 40u);
    EXPECT_EQ(info.Height, 30u);
    const int32_t shot = LoadImageFile("small0000.bmp");
    ASSERT_NE(shot, 0);
    EXPECT_EQ(ReadBufferPixel(5, 15, shot) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ReadBufferPixel(35, 15, shot) & 0xFFFFFF, 0x0000FFu);
    DeleteImage(shot);
    EXPECT_FALSE(IsImageTargetActive()) << "the back buffer is the target again";
    // A second scaled save must take 0001, by the same numbering as the unscaled screenshots.
    SaveScreenshotScaled("small.bmp", 40, 30);
    EXPECT_TRUE(Exists("small0001.bmp"));
}

}  // namespace
