// The debug log: one C runtime file in text mode, opened ("wt") by the first write and kept open
// so lines appear in order without reopening; each line is flushed so it survives a crash.
#include "shell/debug_log.h"

#include <cstdio>

#include "ardelix/shell_services.h"
#include "core/failure_trace.h"

namespace {

std::FILE* debugLog = nullptr;

}  // namespace

void WriteDebugLog(const EngineString& message) {
    if (debugLog == nullptr) debugLog = std::fopen("debug.log", "wt");
    if (debugLog == nullptr) {
        TraceFailure("cannot open the log file", "WriteDebugLog", "debug.log");
        return;
    }
    std::fputs(message.c_str(), debugLog);
    std::fputc('\n', debugLog);
    std::fflush(debugLog);
}

void StopDebugLog() {
    if (debugLog == nullptr) return;
    std::fclose(debugLog);
    debugLog = nullptr;
}
