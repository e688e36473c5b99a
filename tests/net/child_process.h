// A program of this test folder started beside the test (net_partner, net_echo_host), ended when
// the test lets go of it if it has not ended by itself.
#pragma once

#include <windows.h>

#include <string>

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::string& arguments) {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder = path;
        folder = folder.substr(0, folder.find_last_of("\\/") + 1);
        std::string command = "\"" + folder + program + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &process) != 0;
    }
    ~ChildProcess() {
        if (!started) return;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return started; }
    // The exit code, or -1 when the program has not ended within the time.
    int ExitCode(DWORD milliseconds) {
        if (!started || WaitForSingleObject(process.hProcess, milliseconds) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return int(code);
    }

private:
    PROCESS_INFORMATION process = {};
    bool started = false;
};
