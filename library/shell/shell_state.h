// The shell's process-global state: the one main window and what is remembered about it, the
// start-up parameters from WinMain, and the flags that drive device-loss recovery. Key tables and
// the message mouse position belong to the input module.
#pragma once

#include <windows.h>

#include "ardelix/strings.h"

constexpr const char* kWindowClassName = "Ardelix";
constexpr int kTitleCapacity = 80;  // 79 characters and the terminating NUL

// The display modes a program asks for (CreateDXWindow, InitDisplay2D and InitDisplay3D): a
// borderless topmost window over the whole screen, or a framed window of the client size.
constexpr int kFullScreenMode = 1;
constexpr int kWindowedMode = 2;

// A framed window that can be minimised and maximised (0x00CB0000); also what the style is
// believed to be before the first window exists.
constexpr DWORD kResizableWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

struct ShellState {
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    int showCommand = SW_SHOWNORMAL;  // until WinMain stores the program's own
    HCURSOR cursor = nullptr;         // what WM_SETCURSOR selects; null hides the pointer
    char titleBuffer[kTitleCapacity] = "Ardelix";
    int windowWidth = 1024;
    int windowHeight = 768;
    DWORD windowStyle = kResizableWindowStyle;
    int windowX = 0;
    int windowY = 0;
    EngineString commandLine;
    bool activeFlag = true;       // false while the window is minimised
    bool restorePending = false;  // device objects were released and must be restored
    int frameCounter = 0;
    int framesPerSecond = 0;
    MSG message = {};
};

ShellState& Shell();

// The instance WinMain was given, or this module's own when the library runs without WinMain
// (tests drive the library from their own main).
HINSTANCE ShellInstance();
