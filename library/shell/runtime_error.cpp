// The one way the library gives up: tear everything down, tell the user in a message box with the
// pointer visible, and end the process with exit code 1.
#include <cstdlib>

#include "ardelix/graphics.h"
#include "ardelix/shell.h"
#include "shell/shell_state.h"

void FailWithRuntimeError(const EngineString& message) {
    // The message may live in a registry that ShutdownDevices frees; keep a copy.
    const EngineString text = message;
    ShowMouseCursor();
    ShutdownDevices();
    ShellState& shell = Shell();
    if (shell.window) DestroyWindow(shell.window);
    shell.window = nullptr;
    UnregisterClassA(kWindowClassName, ShellInstance());
    MessageBoxA(nullptr, text.c_str(), "Runtime Error", MB_OK);
    std::exit(1);
}
