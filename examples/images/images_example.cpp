// A tour of the image and text functions: pictures made in memory, a strip animation, tinted and
// alpha-faded sprites, a render image used as a canvas the mouse paints on, text in two fonts, a
// pixel-exact collision between a moving ring and a ball, and numbered screenshots on F12
// (imagesNNNN.png in the working folder). Escape or closing the window quits.
#include <cmath>
#include <vector>

#include "ardelix.h"
#include "example_frame.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A 32-bit TGA file image, top row first, built from a colour function.
template <typename Pixel>
std::vector<uint8_t> MakeTga(int width, int height, Pixel pixel) {
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = static_cast<uint8_t>(width);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = 32;
    file[17] = 0x28;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                file.push_back(static_cast<uint8_t>(c >> shift));
        }
    return file;
}

int32_t LoadFrom(const std::vector<uint8_t>& file) {
    return LoadImageMemory(file.data(), static_cast<uint32_t>(file.size()));
}

// Eight frames of a spinning spoke, 32 x 32 each, in a 128-pixel-wide sheet (two rows).
int32_t MakeSpinner() {
    const std::vector<uint8_t> sheet = MakeTga(128, 64, [](int x, int y) {
        const int frame = (y / 32) * 4 + x / 32;
        const float dx = static_cast<float>(x % 32) - 15.5f,
                    dy = static_cast<float>(y % 32) - 15.5f;
        const float radius = std::sqrt(dx * dx + dy * dy);
        if (radius > 15.0f) return 0x00000000u;
        const float angle = std::atan2(dy, dx) + 3.14159265f;
        const int sector = static_cast<int>(angle / (2.0f * 3.14159265f) * 8.0f) % 8;
        return sector == frame ? 0xFFFFD040u : 0xFF4060A0u;
    });
    return LoadImageStripMemory(sheet.data(), static_cast<uint32_t>(sheet.size()), 32, 32, 0, 8);
}

int32_t MakeBall() {
    return LoadFrom(MakeTga(24, 24, [](int x, int y) {
        const float dx = static_cast<float>(x) - 11.5f, dy = static_cast<float>(y) - 11.5f;
        return dx * dx + dy * dy < 144.0f ? 0xFFFFFFFFu : 0x00000000u;
    }));
}

// A ring: opaque outside, a transparent hole the ball can pass through without touching.
int32_t MakeRing() {
    return LoadFrom(MakeTga(64, 64, [](int x, int y) {
        const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
        const float r2 = dx * dx + dy * dy;
        return r2 < 1024.0f && r2 > 400.0f ? 0xFFE0E0E0u : 0x00000000u;
    }));
}

int32_t MakeBackdrop() {
    return LoadFrom(MakeTga(64, 64, [](int x, int y) {
        return ((x / 8 + y / 8) % 2) != 0 ? 0xFF202838u : 0xFF181C28u;
    }));
}

}  // namespace

int GameMain() {
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix images");

    const int32_t backdrop = MakeBackdrop();
    const int32_t spinner = MakeSpinner();
    SetAutoCentreHandles(1);
    const int32_t ball = MakeBall();
    const int32_t ring = MakeRing();
    SetAutoCentreHandles(0);
    const int32_t canvas = CreateRenderImage(200, 120);
    const int32_t title = LoadFontFace("Arial", 22, 1, 0, 0);
    const int32_t small = LoadFontFace("smalle.fon", 10, 0, 0, 0);

    // The canvas starts dark blue with a frame; the mouse paints on it.
    SetDrawTarget(SelectImageFrame(canvas, 0));
    SetDrawColorARGB(0xFF102040);
    DrawRectangle(0, 0, 200, 120, 1);
    SetDrawColorARGB(0xFFFFFFFF);
    DrawRectangle(0, 0, 200, 120, 0);
    SetDrawTarget(BackBufferHandle());

    const int canvasX = 420, canvasY = 330;
    while (BeginExampleFrame()) {
        const bool screenshot = WasKeyHit(KeyF12) != 0;
        const int tick = static_cast<int>(example::Seconds() * 60.0);

        TileImageFrameOpaque(backdrop, tick % 64, (tick / 2) % 64, 0);

        // Strip animation, tints and alpha.
        for (int i = 0; i < 5; ++i) {
            SetImageTint(spinner, 255 - i * 40, 128 + i * 25, 255);
            SetImageAlpha(spinner, 255 - i * 50);
            DrawImageFrame(spinner, 40 + i * 48, 90, (tick / 6 + i) % 8);
        }
        SetImageTint(spinner, 255, 255, 255);
        SetImageAlpha(spinner, 255);
        SetImageSize(spinner, 64, 64);
        DrawImageFrame(spinner, 300, 74, (tick / 4) % 8);
        SetImageSize(spinner, 32, 32);

        // Paint on the canvas while the left button is held over it.
        const int mx = GetMouseX(), my = GetMouseY();
        if ((GetMouseButtons() & 1) != 0 && mx >= canvasX && my >= canvasY && mx < canvasX + 200 &&
            my < canvasY + 120) {
            SetDrawTarget(SelectImageFrame(canvas, 0));
            SetDrawColorARGB(0xFF000000u | static_cast<uint32_t>(tick * 2654435761u) >> 8);
            DrawEllipse(mx - canvasX - 4, my - canvasY - 4, 8, 8, 1);
            SetDrawTarget(BackBufferHandle());
        }
        DrawImageFrame(canvas, canvasX, canvasY, 0);

        // The ball swings through the ring: pixel-exact test against its transparent hole.
        const int ringX = 200, ringY = 300;
        const int ballX = ringX + static_cast<int>(std::sin(tick * 0.02) * 70.0);
        const int ballY = ringY + static_cast<int>(std::sin(tick * 0.031) * 20.0);
        const bool hit = ImagePixelsOverlap(ring, ringX, ringY, 0, ball, ballX, ballY, 0);
        SetImageTint(ring, 255, hit ? 80 : 255, hit ? 80 : 255);
        DrawImageFrame(ring, ringX, ringY, 0);
        DrawImageFrame(ball, ballX, ballY, 0);

        SelectFont(title);
        SetDrawColorARGB(0xFFFFE080);
        DrawTextAt(kWidth / 2, 20, "Ardelix images", 1, 0);
        SelectFont(small);
        SetDrawColorARGB(0xFFC0C0C0);
        DrawTextAt(20, 440, hit ? "ring and ball touch" : "ring and ball apart", 0, 0);
        DrawTextAt(canvasX, canvasY - 16, "paint here with the left button", 0, 0);
        DrawTextAt(20, 456, "F12 saves imagesNNNN.png, Escape quits", 0, 0);
        // The back buffer holds the finished frame only until it is presented.
        if (screenshot) SaveScreenshotNumbered("images.png");
        EndExampleFrame();
    }
    return 0;
}
