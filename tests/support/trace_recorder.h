// The failure trace lines a test provokes, collected through the public SetTraceHandler. The
// trace's burst memory is forgotten first, so a site traced by an earlier test traces again; the
// handler may be called from the network thread as well, hence the lock.
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "ardelix/shell.h"
#include "core/failure_trace.h"

class TraceRecorder {
public:
    TraceRecorder() {
        ForgetTraceSites();
        std::lock_guard<std::mutex> guard(Store().lock);
        Store().lines.clear();
        SetTraceHandler(Record);
    }
    ~TraceRecorder() { SetTraceHandler(nullptr); }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> guard(Store().lock);
        return Store().lines;
    }
    // The lines that hold every one of parts.
    std::vector<std::string> Matching(std::initializer_list<std::string> parts) const {
        std::vector<std::string> found;
        for (const std::string& line : Lines()) {
            bool all = true;
            for (const std::string& part : parts)
                all = all && line.find(part) != std::string::npos;
            if (all) found.push_back(line);
        }
        return found;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(Store().lock);
        Store().lines.clear();
    }

private:
    struct Recorded {
        std::mutex lock;
        std::vector<std::string> lines;
    };
    static Recorded& Store() {
        static Recorded recorded;
        return recorded;
    }
    static void Record(const char* line) {
        std::lock_guard<std::mutex> guard(Store().lock);
        Store().lines.push_back(line);
    }
};
