// The fatal-error path and the whole entry path, seen from outside: a child program built with the
// library's WinMain is started, its "Runtime Error" box is found, read and closed like a user
// would, and its exit code checked. A program whose GameMain returns ends with exit code 0.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

struct ChildRun {
    bool boxSeen = false;
    std::string boxText;
    DWORD exitCode = 0xFFFFFFFF;
};

std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path[0] == '\\' ? "Z:" + path : path;
}

struct BoxSearch {
    DWORD processId;
    HWND box;
};

BOOL CALLBACK FindRuntimeErrorBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    if (owner == search->processId && std::string(title) == "Runtime Error" &&
        IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

// Runs the probe with a command, answers its message box with OK, returns what happened.
ChildRun RunProbe(const std::string& command) {
    ChildRun run;
    std::string line = "\"" + WindowsPath(ARDELIX_PROBE_PROGRAM) + "\" " + command;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start " << line;
        return run;
    }
    const DWORD deadline = GetTickCount() + 60000;
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT && GetTickCount() < deadline) {
        BoxSearch search = {process.dwProcessId, nullptr};
        EnumWindows(FindRuntimeErrorBox, reinterpret_cast<LPARAM>(&search));
        if (!search.box) continue;
        run.boxSeen = true;
        char text[512] = {};
        GetDlgItemTextA(search.box, 0xFFFF, text, sizeof text);  // the box's message text control
        run.boxText = text;
        PostMessageA(search.box, WM_COMMAND, IDOK, 0);
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "the probe did not end";
        TerminateProcess(process.hProcess, 99);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

TEST(RuntimeError, UnknownDisplayModeEndsWithTheBoxAndExitCodeOne) {
    for (const char* command : {"bad-mode-3d", "bad-mode-2d"}) {
        SCOPED_TRACE(command);
        const ChildRun run = RunProbe(command);
        EXPECT_TRUE(run.boxSeen);
        EXPECT_EQ(run.boxText, "Could not set graphic mode");
        EXPECT_EQ(run.exitCode, 1u);
    }
}

TEST(RuntimeError, ProgramMessageIsShownAfterTeardown) {
    const ChildRun run = RunProbe("fail-after-setup");
    EXPECT_TRUE(run.boxSeen);
    EXPECT_EQ(run.boxText, "Something broke");
    EXPECT_EQ(run.exitCode, 1u);
}

TEST(ProgramEntry, GameMainReturningEndsTheProcessWithCodeZero) {
    const ChildRun run = RunProbe("frames");
    EXPECT_FALSE(run.boxSeen);
    EXPECT_EQ(run.exitCode, 0u);
}

}  // namespace
