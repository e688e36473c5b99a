// The process entry. Kept alone in its file so that test programs, which bring their own main,
// never pull it out of the archive; programs made with ardelix_add_program force it in.
#include <windows.h>

#include "ardelix/shell.h"
#include "runtime/lifecycle.h"
#include "shell/shell_state.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    ShellState& shell = Shell();
    shell.commandLine = commandLine;
    shell.showCommand = showCommand;
    shell.instance = instance;
    shell.activeFlag = true;
    StartProcess();

    GameMain();

    StopProcess();
    return 0;
}
