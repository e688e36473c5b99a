// Fault injection inside a whole program (an example or the game), for the program sweeps.
// Linked into a faulted build of the program, it does nothing unless ARDELIX_FAULT_REPORT names a
// file; then, before the program starts, it wraps the platform calls (com_faults, import_faults),
// schedules the failures ARDELIX_FAULT_PLAN names ("Call,first,count,HEX;..."), keeps the trace
// lines, and when the process ends writes the run record: the calls with their counts, the
// failures injected, the Presents made after the first failure, the COM objects still alive, the
// trace lines, and any message box the program showed (answered at once, as its user would).
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "ardelix/shell.h"
#include "faults/com_faults.h"
#include "faults/fault_cases.h"
#include "faults/fault_report.h"
#include "faults/import_faults.h"

namespace {

struct Kept {
    std::mutex lock;  // traces may come from the network and sound threads
    std::vector<std::string> traces, messages;
    std::string reportPath;
};

Kept& Record() {
    static Kept kept;
    return kept;
}

void KeepTrace(const char* line) {
    std::lock_guard<std::mutex> guard(Record().lock);
    Record().traces.push_back(line);
}

int WINAPI AnswerMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    std::string message = std::string(caption ? caption : "") + ": " + (text ? text : "");
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    std::lock_guard<std::mutex> guard(Record().lock);
    Record().messages.push_back(message);
    return IDOK;
}

uint32_t Count(const std::map<std::string, uint32_t>& calls, const char* call) {
    const auto found = calls.find(call);
    return found == calls.end() ? 0 : found->second;
}

// Runs after the program's own shutdown (registered before it started, so it is the last exit
// handler); nothing is counted or failed from here.
void WriteRecord() {
    PauseComFaults(true);
    SetTraceHandler(nullptr);
    const std::map<std::string, uint32_t> calls = FaultRunCalls();
    const std::map<std::string, uint32_t> atFailure = FaultRunCallsAtFirstFailure();
    std::lock_guard<std::mutex> guard(Record().lock);
    std::ofstream report(Record().reportPath);
    report << "presents " << Count(calls, "Present") << "\n";
    if (!atFailure.empty())
        report << "presentsAfterFailure " << Count(calls, "Present") - Count(atFailure, "Present")
               << "\n";
    report << "lostAtEnd " << DeviceLossPending() << "\n";
    for (const std::string& message : Record().messages)
        report << "message " << message << "\n";
    WriteRunRecord(report, LiveComObjects(), Record().traces);
}

struct Agent {
    Agent() {
        const char* report = std::getenv("ARDELIX_FAULT_REPORT");
        if (report == nullptr || *report == '\0') return;
        Record().reportPath = report;
        const char* plan = std::getenv("ARDELIX_FAULT_PLAN");
        InstallComFaults();
        InstallImportFaults();
        RedirectImport("user32.dll", "MessageBoxA", reinterpret_cast<void*>(&AnswerMessageBox));
        SetTraceHandler(&KeepTrace);
        // What a program does before its display mode is its own set-up (the examples write the
        // files they then load): the library's calls, which the sweep is about, start with the
        // device.
        StartFaultRun(ParseSchedule(plan ? plan : ""), true);
        std::atexit(&WriteRecord);
    }
};

const Agent agent;

}  // namespace
