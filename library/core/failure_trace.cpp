// The failure trace's lines and its burst limit. Every call site funnels through one mutex-guarded
// table of recently traced sites (the network worker thread traces too); lines are written after
// the lock is let go, so a handler that itself traces cannot deadlock.
#include "core/failure_trace.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>
#include <unordered_map>

#include "core/result_names.h"

namespace {

// Long subjects (a path gone wrong, a name from a peer) are cut so one line stays one line.
constexpr size_t kSubjectCapacity = 260;

struct SiteRecord {
    int64_t windowStart;
    uint32_t heldBack;
};

struct TraceSites {
    std::mutex lock;
    std::unordered_map<std::string, SiteRecord> sites;
};

TraceSites& Sites() {
    static TraceSites sites;
    return sites;
}

int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<TraceClock> traceClock{SteadyMilliseconds};
std::atomic<ArdelixTraceHandler> traceHandler{nullptr};

std::string Hex(uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    for (size_t i = text[0] == '-' ? 1 : 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return text != "-";
}

// "(3)" for a handle or port, "("hero.png")" for a name; control characters become '?'.
std::string SubjectText(const std::string& subject) {
    if (subject.empty()) return "()";
    if (IsNumber(subject)) return "(" + subject + ")";
    std::string shown = subject.substr(0, kSubjectCapacity);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    if (subject.size() > kSubjectCapacity) shown += "...";
    return "(\"" + shown + "\")";
}

// Makes room for one more site: the one whose window began longest ago goes.
void ForgetOldestSite(std::unordered_map<std::string, SiteRecord>& sites) {
    auto oldest = sites.begin();
    for (auto it = sites.begin(); it != sites.end(); ++it) {
        if (it->second.windowStart < oldest->second.windowStart) oldest = it;
    }
    sites.erase(oldest);
}

// Whether the site's line is written now, and how many were held back since its last one.
bool AdmitSite(const std::string& key, uint32_t& heldBack) {
    const int64_t now = traceClock.load()();
    TraceSites& table = Sites();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.sites.find(key);
    if (found != table.sites.end()) {
        SiteRecord& record = found->second;
        if (now - record.windowStart < kTraceBurstMilliseconds) {
            record.heldBack += 1;
            return false;
        }
        heldBack = record.heldBack;
        record = SiteRecord{now, 0};
        return true;
    }
    if (table.sites.size() >= kTraceSiteCap) ForgetOldestSite(table.sites);
    table.sites.emplace(key, SiteRecord{now, 0});
    heldBack = 0;
    return true;
}

void TraceSite(const std::string& key, const std::string& text, const char* function,
               const std::string& subject) {
    uint32_t heldBack = 0;
    if (!AdmitSite(key, heldBack)) return;
    std::string line = "ardelix: " + text + " in " + function + SubjectText(subject);
    if (heldBack > 0) line += " (" + std::to_string(heldBack) + " more suppressed)";
    EmitTraceLine(line.c_str());
}

std::string SiteKey(char kind, const char* what, const char* function, const std::string& subject,
                    int32_t result) {
    std::string key(1, kind);
    key += what;
    key += '\0';
    key += function;
    key += '\0';
    key += subject;
    key += '\0';
    key += std::to_string(result);
    return key;
}

}  // namespace

void TraceFailedCall(const char* call, int32_t result, const char* function,
                     const std::string& subject) {
    TraceSite(SiteKey('c', call, function, subject, result),
              std::string(call) + " failed " + DescribeResult(result), function, subject);
}

void TraceFailure(const char* what, const char* function, const std::string& subject) {
    TraceSite(SiteKey('f', what, function, subject, 0), what, function, subject);
}

void TraceOutOfMemory(const char* function) noexcept {
    try {
        TraceFailure("out of memory", function);
    } catch (const std::bad_alloc&) {}
}

int32_t ResultFromWin32(uint32_t error) {
    if (static_cast<int32_t>(error) <= 0) return static_cast<int32_t>(error);
    return static_cast<int32_t>((error & 0x0000FFFFu) | (7u << 16) |
                                0x80000000u);  // FACILITY_WIN32
}

std::string DescribeResult(int32_t result) {
    const uint32_t code = static_cast<uint32_t>(result);
    const ResultName* entry = FindResultName(code);
    if (!entry) return Hex(code);
    return std::string(entry->name) + " (" + Hex(code) + ", " + entry->meaning + ")";
}

void SetTraceClock(TraceClock clock) {
    traceClock.store(clock ? clock : SteadyMilliseconds);
}

void ForgetTraceSites() {
    TraceSites& table = Sites();
    std::lock_guard<std::mutex> guard(table.lock);
    table.sites.clear();
}

size_t RememberedTraceSites() {
    TraceSites& table = Sites();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.sites.size();
}

void SetTraceHandler(ArdelixTraceHandler handler) {
    traceHandler.store(handler);
}

ArdelixTraceHandler CurrentTraceHandler() {
    return traceHandler.load();
}
