// A program whose GameMain runs real frames and writes what the input queries see, one line per
// event, to input_probe.log in the working folder. real_input_test.py drives it from the X side.
//   ready CX CY          client origin in screen pixels, once the window is up
//   pos X Y              GetMouseX/GetMouseY changed
//   mouse F B C2 C1      frame F: button bits and MouseClicked(2), MouseClicked(1) asked in that
//                        order (written while a button is held or a click is reported)
//   wheel T              the wheel total changed
//   hit K                WasKeyHit reported one of Enter, Escape, F1, F2, F12
//   char C               ReadTypedChar gave C
//   end                  'Q' was typed, or the time limit passed
#include <windows.h>

#include <cstdio>

#include "ardelix.h"
#include "shell/shell_state.h"

namespace {

constexpr int kKeysWatched[] = {KeyEnter, KeyEscape, KeyF1, KeyF2, KeyF12};
constexpr int kFrameLimit = 60 * 120;

}  // namespace

int GameMain() {
    FILE* log = std::fopen("input_probe.log", "w");
    if (!log) return 1;
    SetWindowTitle("ArdelixInputProbe");
    InitDisplay2D(320, 240, 32, 2, 0);
    ClearKeyState();
    ClearMouseButtons();

    POINT origin{0, 0};
    ClientToScreen(Shell().window, &origin);
    std::fprintf(log, "ready %ld %ld\n", origin.x, origin.y);
    std::fflush(log);

    int lastX = GetMouseX(), lastY = GetMouseY(), lastWheel = GetMouseWheelTotal();
    bool quit = false;
    for (int frame = 1; frame <= kFrameLimit && !quit && PumpFrame(); ++frame) {
        if (GetMouseX() != lastX || GetMouseY() != lastY) {
            lastX = GetMouseX();
            lastY = GetMouseY();
            std::fprintf(log, "pos %d %d\n", lastX, lastY);
        }
        const int buttons = GetMouseButtons();
        const bool right = MouseClicked(MouseRight);
        const bool left = MouseClicked(MouseLeft);
        if (buttons || right || left)
            std::fprintf(log, "mouse %d %d %d %d\n", frame, buttons, right, left);
        if (GetMouseWheelTotal() != lastWheel) {
            lastWheel = GetMouseWheelTotal();
            std::fprintf(log, "wheel %d\n", lastWheel);
        }
        for (int key : kKeysWatched) {
            if (WasKeyHit(key)) std::fprintf(log, "hit %d\n", key);
        }
        for (int c = ReadTypedChar(); c != 0; c = ReadTypedChar()) {
            std::fprintf(log, "char %d\n", c);
            if (c == 'Q') quit = true;
        }
        std::fflush(log);
        ClearScreen();
        PresentFrame();
        Sleep(10);
    }
    std::fprintf(log, "end\n");
    std::fclose(log);
    return 0;
}
