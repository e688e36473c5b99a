// minimise_window TITLE SECONDS: minimises the top-level window with that title, keeps it
// minimised for SECONDS and restores it, as a player would with the window's buttons. Wine
// without a window manager minimises the window but sends it no deactivation, which Windows
// sends to a window that is minimised; this program sends that message itself (and the
// activation on restoring), so the program sees the whole device-loss cycle.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: minimise_window TITLE SECONDS\n");
        return 2;
    }
    const HWND window = FindWindowA(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "minimise_window: no window \"%s\"\n", argv[1]);
        return 1;
    }
    ShowWindow(window, SW_MINIMIZE);
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    Sleep(static_cast<DWORD>(std::atof(argv[2]) * 1000));
    ShowWindow(window, SW_RESTORE);
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    std::printf("minimise_window: \"%s\" minimised and restored\n", argv[1]);
    return 0;
}
