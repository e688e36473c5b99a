// The game's log: its own lines and the library's failure trace lines go to debug.log. The
// library may call the trace handler on its network thread, so those lines wait in a locked list
// until the program's thread writes them.
#include <mutex>
#include <vector>

#include "screens/gemcrest.h"

namespace {

struct PendingTraces {
    std::mutex lock;
    std::vector<std::string> lines;
};

PendingTraces& Pending() {
    static PendingTraces pending;
    return pending;
}

void KeepTraceLine(const char* line) {
    PendingTraces& pending = Pending();
    std::lock_guard<std::mutex> hold(pending.lock);
    if (pending.lines.size() < 256) pending.lines.emplace_back(line);
}

}  // namespace

void StartGameLog() {
    WriteDebugLog("gemcrest: started");
    SetTraceHandler(KeepTraceLine);
}

void GameLog(const std::string& line) {
    WriteDebugLog(("gemcrest: " + line).c_str());
}

void FlushTraceLines() {
    std::vector<std::string> lines;
    {
        PendingTraces& pending = Pending();
        std::lock_guard<std::mutex> hold(pending.lock);
        lines.swap(pending.lines);
    }
    for (const std::string& line : lines)
        WriteDebugLog(line.c_str());
}
