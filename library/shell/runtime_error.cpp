// The one way the library gives up: tear everything down, tell the user in a message box with the
// pointer visible, and end the process with exit code 1. What "everything" is, is the lifecycle
// table's business: it registers the teardown; without one only the window goes.
#include <cstdlib>

#include "ardelix/shell.h"
#include "shell/shell_state.h"
#include "shell/window_events.h"

void FailWithRuntimeError(const EngineString& message) {
    // The message may live in a registry that the teardown frees; keep a copy.
    const EngineString text = message;
    ShowMouseCursor();
    if (WindowEvents().teardown) {
        WindowEvents().teardown();
    } else {
        DestroyDXWindow();
    }
    MessageBoxA(nullptr, text.c_str(), "Runtime Error", MB_OK);
    std::exit(1);
}
