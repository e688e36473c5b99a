// Storage for the shell's process-global state.
#include "shell/shell_state.h"

ShellState& Shell() {
    static ShellState state;
    return state;
}

HINSTANCE ShellInstance() {
    if (!Shell().instance) Shell().instance = GetModuleHandleA(nullptr);
    return Shell().instance;
}
