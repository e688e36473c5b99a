// Primitives: a window in which points, lines, rectangles and ellipses are drawn in several colours
// every frame, with a little movement so frames can be told apart. Minimise and restore it, close
// it or press Escape to quit. Shows the frame loop every Ardelix program has: pump, draw, present.
#include "ardelix.h"
#include "example_frame.h"

namespace {

const std::uint32_t kPalette[] = {0xFFE6194B, 0xFF3CB44B, 0xFFFFE119,
                                  0xFF4363D8, 0xFFF58231, 0xFF911EB4};

void DrawScene(int frame) {
    SetClearColorRGB(16, 24, 40);
    ClearScreen();

    // Filled and outlined rectangles, one per palette colour.
    for (int i = 0; i < 6; ++i) {
        SetDrawColorARGB(kPalette[i]);
        DrawRectangle(10 + i * 50, 10, 40, 30, 1);
        DrawRectangle(10 + i * 50, 50, 40, 30, 0);
    }

    // A fan of lines.
    for (int i = 0; i < 12; ++i) {
        SetDrawColorARGB(kPalette[i % 6]);
        DrawLine(20, 220, 20 + i * 12, 100);
    }

    // Ellipses: outlined ones of several sizes, and a filled one.
    SetDrawColorRGBA(255, 255, 255, 255);
    DrawEllipse(170, 100, 60, 40, 0);
    DrawEllipse(180, 110, 40, 20, 0);
    DrawEllipse(240, 100, 20, 60, 0);
    SetDrawColorARGB(kPalette[(frame / 30) % 6]);
    DrawEllipse(170, 160, 100, 60, 1);

    // A dotted row of points, and one point that walks along it.
    SetDrawColorRGBA(255, 255, 255, 255);
    for (int x = 10; x < 310; x += 4)
        DrawPoint(x, 232);
    SetDrawColorRGBA(255, 64, 64, 255);
    DrawRectangle(10 + (frame % 75) * 4 - 1, 230, 3, 5, 1);
}

}  // namespace

int GameMain() {
    InitDisplay2D(320, 240, 32, 2, 1);
    SetWindowTitle("Ardelix primitives");
    while (BeginExampleFrame()) {
        DrawScene(static_cast<int>(example::Seconds() * 60.0));
        EndExampleFrame();
    }
    return 0;
}
