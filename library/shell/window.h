// The main window's procedure and one-second timer, shared by window creation and the tests that
// drive the message handling directly.
#pragma once

#include <windows.h>

LRESULT CALLBACK EngineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK FpsTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// Outer size, style and position CreateDXWindow computes for a client size and mode.
struct WindowPlacement {
    int width, height;
    DWORD style;
    int x, y;
};
WindowPlacement ComputeWindowPlacement(int width, int height, int mode, unsigned char resizable);
