// The shell's process-global state: the one main window and what is remembered about it, the
// start-up parameters from WinMain, and the flags that drive device-loss recovery. Key tables and
// the message mouse position belong to the input module.
#pragma once

#include <windows.h>

#include "ardelix/strings.h"

constexpr const char* kWindowClassName = "Ardelix";
constexpr int kTitleCapacity = 80;  // 79 characters and the terminating NUL

struct ShellState {
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    int showCommand = SW_SHOWNORMAL;  // until WinMain stores the program's own
    HCURSOR cursor = nullptr;         // what WM_SETCURSOR selects; null hides the pointer
    char titleBuffer[kTitleCapacity] = "Ardelix";
    int windowWidth = 1024;
    int windowHeight = 768;
    DWORD windowStyle = 0x00CB0000;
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
