// What the window procedure and the fatal-error path hand on to the layers above. The shell knows
// no subsystem; the lifecycle table (runtime/) registers these functions before a window exists,
// so key and pointer messages, a minimise and a fatal error reach whoever owns them.
#pragma once

#include <cstdint>

struct WindowEventHandlers {
    void (*keyDown)(uint32_t virtualKey) = nullptr;  // WM_KEYDOWN, auto-repeats included
    void (*keyUp)(uint32_t virtualKey) = nullptr;
    void (*mouseMove)(int32_t x, int32_t y) = nullptr;  // client coordinates
    void (*minimised)() = nullptr;                      // device objects must be let go now
    void (*teardown)() = nullptr;                       // the fatal-error path ends everything
};

void SetWindowEventHandlers(const WindowEventHandlers& handlers);
const WindowEventHandlers& WindowEvents();

// Stops the frames-per-second timer, destroys the cursor and the window and unregisters the
// window class: the window's own part of ending a process.
void DestroyDXWindow();
