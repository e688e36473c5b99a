// The process entry. Kept alone in its file so that test programs, which bring their own main,
// never pull it out of the archive; programs made with ardelix_add_program force it in.
#include <windows.h>

#include "ardelix/graphics.h"
#include "ardelix/shell.h"
#include "shell/lifecycle.h"
#include "shell/shell_state.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    ShellState& shell = Shell();
    shell.commandLine = commandLine;
    shell.showCommand = showCommand;
    shell.instance = instance;
    ResetKeyboardTables();
    shell.activeFlag = true;

    GameMain();

    // The network session is closed here, before the devices, once networking exists.
    ShutdownDevices();
    KillTimer(shell.window, 0);
    DestroyCursor(shell.cursor);
    DestroyWindow(shell.window);
    shell.window = nullptr;
    UnregisterClassA(kWindowClassName, ShellInstance());
    return 0;
}
