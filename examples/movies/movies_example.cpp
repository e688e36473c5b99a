// Movies: an animated GIF written at start-up (eight frames of a turning colour wheel, so the
// example needs no assets) is opened as a movie, advanced every frame at its own pace and drawn;
// the movie is an ordinary image too, so a second copy is drawn scaled and tinted. The file is
// deleted when the movie is released. Escape or closing the window quits.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ardelix.h"
#include "example_frame.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kSide = 96;
constexpr int kFrames = 8;

// LZW codes written least significant bit first into 255-byte sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out(out) {}
    void Put(uint32_t code, int width) {
        bits |= code << count;
        count += width;
        while (count >= 8) {
            block.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
            if (block.size() == 255) Flush();
        }
    }
    void Finish() {
        if (count > 0) block.push_back(uint8_t(bits));
        Flush();
        out.push_back(0);
    }

private:
    void Flush() {
        if (block.empty()) return;
        out.push_back(uint8_t(block.size()));
        out.insert(out.end(), block.begin(), block.end());
        block.clear();
    }
    std::vector<uint8_t>& out;
    std::vector<uint8_t> block;
    uint32_t bits = 0;
    int count = 0;
};

void Put16(std::vector<uint8_t>& out, int value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Every pixel is sent as a literal 9-bit code, with a clear code before the decoder's table
// would need 10 bits: no compression, but the simplest valid GIF stream there is.
void PutFramePixels(std::vector<uint8_t>& out, const std::vector<uint8_t>& pixels) {
    out.push_back(8);  // minimum code size
    CodeWriter codes(out);
    int sinceClear = 0;
    codes.Put(256, 9);
    for (uint8_t pixel : pixels) {
        if (sinceClear == 250) {
            codes.Put(256, 9);
            sinceClear = 0;
        }
        codes.Put(pixel, 9);
        ++sinceClear;
    }
    codes.Put(257, 9);  // end of information
    codes.Finish();
}

bool WriteColourWheelGif(const char* path) {
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(gif, kSide);
    Put16(gif, kSide);
    gif.insert(gif.end(), {0xF7, 0, 0});  // 256-colour global palette
    gif.insert(gif.end(), {20, 20, 28});  // colour 0: the background
    for (int i = 1; i < 256; ++i) {       // 1..255: a hue circle
        const double angle = i / 255.0 * 6.2831853;
        for (double shift : {0.0, 2.0943951, 4.1887902})
            gif.push_back(uint8_t(127.5 + 127.5 * std::cos(angle - shift)));
    }
    const uint8_t loop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                            'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    gif.insert(gif.end(), loop, loop + sizeof loop);
    for (int frame = 0; frame < kFrames; ++frame) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0});
        Put16(gif, 10);  // hundredths of a second per frame
        gif.insert(gif.end(), {0, 0, 0x2C});
        Put16(gif, 0);
        Put16(gif, 0);
        Put16(gif, kSide);
        Put16(gif, kSide);
        gif.push_back(0);
        std::vector<uint8_t> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double angle = std::atan2(y - kSide / 2.0, x - kSide / 2.0);
                const double radius = std::hypot(y - kSide / 2.0, x - kSide / 2.0);
                const int hue =
                    int((angle + 3.1415927) / 6.2831853 * 255.0 + frame * 32 + radius * 2);
                pixels.push_back(radius > kSide / 2.0 ? 0 : uint8_t(1 + hue % 255));
            }
        PutFramePixels(gif, pixels);
    }
    gif.push_back(0x3B);
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(gif.data(), 1, gif.size(), out) == gif.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int GameMain() {
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix movies");
    if (!WriteColourWheelGif("example_wheel.gif")) return 1;
    const int32_t movie = LoadMovieFile("example_wheel.gif", true);
    const uint32_t width = uint32_t(GetImageWidth(movie)), height = uint32_t(GetImageHeight(movie));
    int32_t loops = 0;

    while (BeginExampleFrame()) {
        SetClearColorRGB(20, 20, 28);
        ClearScreen();
        if (!AdvanceMovie(movie)) ++loops;
        DrawMoviePicture(movie, 40, 60);

        // The same image, scaled and tinted like any other.
        SetImageSize(movie, 2 * width, 2 * height);
        SetImageTint(movie, 255, 200, 120);
        DrawImageFrame(movie, 220, 40, 0);
        SetImageTint(movie, 255, 255, 255);
        SetImageSize(movie, width, height);

        SetDrawColorARGB(0xFFFFFFFF);
        DrawTextAt(40, 20,
                   movie == 0 ? EngineString("the movie cannot be played")
                              : EngineString("frame ") + IntToString(MovieFrameIndex(movie)) +
                                    " of " + IntToString(kFrames) + ", loop " + IntToString(loops),
                   0, 0);
        EndExampleFrame();
    }
    ReleaseMovie(movie);
    return 0;
}
