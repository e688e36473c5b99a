// MoveMousePointer: records the client position at once (before any mouse-move message) and puts
// the system pointer there. The client origin of a windowed mode is taken from the window position
// CreateDXWindow chose plus the dialog frame and caption sizes; full screen has it at (0, 0).
#include "ardelix/input.h"
#include "graphics/device_state.h"
#include "input/mouse_state.h"
#include "shell/shell_state.h"

void MoveMousePointer(int32_t x, int32_t y) {
    MouseTracker& mouse = Mouse();
    mouse.messageX = x;
    mouse.messageY = y;
    if (!GraphicsDevice().windowed) {
        SetCursorPos(x, y);
        return;
    }
    const ShellState& shell = Shell();
    SetCursorPos(
        x + shell.windowX + GetSystemMetrics(SM_CXDLGFRAME),
        y + shell.windowY + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME));
}
