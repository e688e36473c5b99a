// The child process behind fault_child.h.
#include "faults/fault_child.h"

#include <windows.h>

// Changes this process's own environment while it starts the child, so children must be
// constructed one at a time. The process id and the run counter keep record names apart.
FaultChild::FaultChild(const std::string& commandLine, const std::string& workingFolder,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
    static int runs = 0;
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    reportPath = std::string(folder) + "ardelix_fault_report_" +
                 std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++runs) + ".txt";
    // Clears any leftover of the same name, so a child that dies before writing is not credited
    // with an older record.
    DeleteFileA(reportPath.c_str());
    // The child takes a copy of the environment as it starts; this process's own is put back.
    SetEnvironmentVariableA("ARDELIX_FAULT_REPORT", reportPath.c_str());
    for (const auto& [name, value] : environment)
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    // CreateProcessA takes a writable buffer, hence the copy.
    std::string command = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                       workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                       &started)) {
        process = started.hProcess;
        thread = started.hThread;
    }
    SetEnvironmentVariableA("ARDELIX_FAULT_REPORT", nullptr);
    for (const auto& variable : environment)
        SetEnvironmentVariableA(variable.first.c_str(), nullptr);
}

FaultChild::FaultChild(FaultChild&& other) noexcept
    : process(other.process), thread(other.thread), reportPath(std::move(other.reportPath)) {
    // Ownership moves with the handles; left in place, they would make the other object's
    // destructor stop the child.
    other.process = other.thread = nullptr;
}

// Stops a child that Finish never collected. After Finish both handles are null and nothing
// happens here.
FaultChild::~FaultChild() {
    if (process) {
        TerminateProcess(process, 99);
        CloseHandle(process);
    }
    if (thread) CloseHandle(thread);
}

Report FaultChild::Finish(uint32_t milliseconds) {
    // Stays -1 when the child never started or ran past the limit.
    int exitCode = -1;
    if (process) {
        if (WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0) {
            DWORD code = 1;
            GetExitCodeProcess(process, &code);
            exitCode = int(code);
        } else {
            TerminateProcess(process, 99);
            // Termination completes asynchronously, so this waits for the child to let go of its
            // record file before it is read and deleted.
            WaitForSingleObject(process, 5000);
        }
        CloseHandle(process);
        CloseHandle(thread);
        process = thread = nullptr;
    }
    Report report = ReadRunRecord(reportPath);
    DeleteFileA(reportPath.c_str());
    report.exitCode = exitCode;
    // Only exit code 0 counts as ended; a child that returns 3 keeps that code but is not marked.
    report.ended = exitCode == 0;
    return report;
}

std::string OwnProgramPath() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    return self;
}
