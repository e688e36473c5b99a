// Well-known folders by keyword, through the ANSI Win32 calls. The 260-byte buffer is zeroed before
// each lookup, so a call that fails, or reports a path too long for the buffer without writing
// it, yields the empty string rather than stale text.
#include <windows.h>

#include <cstring>

#include "ardelix/shell_services.h"
#include "core/failure_trace.h"

EngineString GetSpecialFolder(const EngineString& keyword) {
    char buffer[MAX_PATH];
    std::memset(buffer, 0, sizeof buffer);
    const char* key = keyword.c_str();
    DWORD length = 0;
    const char* call = nullptr;
    if (std::strcmp(key, "tempdir") == 0) {
        call = "GetTempPathA";
        length = GetTempPathA(MAX_PATH, buffer);
    } else if (std::strcmp(key, "systemdir") == 0) {
        call = "GetSystemDirectoryA";
        length = GetSystemDirectoryA(buffer, MAX_PATH);
    } else if (std::strcmp(key, "windowsdir") == 0) {
        call = "GetWindowsDirectoryA";
        length = GetWindowsDirectoryA(buffer, MAX_PATH);
    } else if (std::strcmp(key, "appdir") == 0) {
        call = "GetCurrentDirectoryA";
        length = GetCurrentDirectoryA(MAX_PATH, buffer);
    }
    if (call && length == 0)
        TraceFailedCall(call, ResultFromWin32(GetLastError()), "GetSpecialFolder", key);
    if (length >= MAX_PATH) TraceFailure("path longer than MAX_PATH", "GetSpecialFolder", key);
    if (length == 0 || length >= MAX_PATH) return EngineString();
    return EngineString(buffer);
}
