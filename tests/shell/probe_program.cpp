// A small program built on the library's own WinMain, run as a child process by the shell tests.
// Its command line names what to do: end through a runtime error, or run a few frames and return.
#include <cstdio>
#include <cstring>

#include "ardelix.h"

int GameMain() {
    const EngineString command = GetCommandLineText();
    const char* what = command.c_str();
    if (std::strcmp(what, "bad-mode-3d") == 0) InitDisplay3D(160, 576, 32, 3, 0);
    if (std::strcmp(what, "bad-mode-2d") == 0) InitDisplay2D(160, 576, 32, 0, 0);
    if (std::strcmp(what, "fail-after-setup") == 0) {
        InitDisplay2D(160, 120, 32, 2, 0);
        HideMouseCursor();
        FailWithRuntimeError("Something broke");
    }
    if (std::strcmp(what, "frames") == 0) {
        InitDisplay3D(160, 120, 32, 2, 0);
        for (int i = 0; i < 3 && PumpFrame(); ++i) {
            ClearScreen();
            DrawRectangle(10, 10, 20, 20, 1);
            PresentFrame();
        }
        return 0;
    }
    return 0;
}
