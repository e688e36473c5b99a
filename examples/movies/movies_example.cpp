// Movies: an animated GIF written at start-up (eight frames of a turning colour wheel, so the
// example needs no assets) is opened as a movie, advanced every frame at its own pace and drawn;
// the movie is an ordinary image too, so a second copy is drawn scaled and tinted. The file is
// deleted when the movie is released. Escape or closing the window quits.
#include <cmath>
#include <cstdint>
#include <vector>

#include "ardelix.h"
#include "example_frame.h"
#include "gif_file.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kSide = 96;
constexpr int kFrames = 8;

// The eight frames of a turning colour wheel: palette colour 0 the background, 1..255 a hue
// circle.
bool WriteColourWheelGif(const char* path) {
    std::vector<uint8_t> palette = {20, 20, 28};
    for (int i = 1; i < 256; ++i) {
        const double angle = i / 255.0 * 6.2831853;
        for (double shift : {0.0, 2.0943951, 4.1887902})
            palette.push_back(uint8_t(127.5 + 127.5 * std::cos(angle - shift)));
    }
    std::vector<std::vector<uint8_t>> frames(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double angle = std::atan2(y - kSide / 2.0, x - kSide / 2.0);
                const double radius = std::hypot(y - kSide / 2.0, x - kSide / 2.0);
                const int hue =
                    int((angle + 3.1415927) / 6.2831853 * 255.0 + frame * 32 + radius * 2);
                frames[size_t(frame)].push_back(radius > kSide / 2.0 ? 0 : uint8_t(1 + hue % 255));
            }
    }
    return WriteGif(path, kSide, kSide, palette, frames, 10);  // a tenth of a second per frame
}

}  // namespace

int GameMain() {
    // The movie file is made before the display mode, with the rest of the program's own set-up.
    if (!WriteColourWheelGif("example_wheel.gif")) return 1;
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix movies");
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
