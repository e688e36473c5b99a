// Failure trace lines caught for one test: while a TraceCapture lives, every line the library
// traces is kept, starting from a clean slate of remembered sites so that an earlier test's burst
// cannot hold this test's line back. The handler may be called from the network thread as well,
// hence the lock. Header-only, for native and Windows suites alike.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ardelix/shell.h"
#include "core/failure_trace.h"

class TraceCapture {
public:
    TraceCapture() {
        std::lock_guard<std::mutex> guard(Lock());
        Kept().clear();
        ForgetTraceSites();
        SetTraceHandler(&Keep);
    }
    ~TraceCapture() {
        SetTraceHandler(nullptr);
        ForgetTraceSites();
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> guard(Lock());
        return Kept();
    }
    // The lines that contain every one of the parts.
    std::vector<std::string> LinesWith(const std::vector<std::string>& parts) const {
        std::vector<std::string> found;
        for (const std::string& line : Lines()) {
            bool all = true;
            for (const std::string& part : parts)
                all = all && line.find(part) != std::string::npos;
            if (all) found.push_back(line);
        }
        return found;
    }
    // Every line, one a row, for failure messages.
    std::string Text() const {
        std::string text;
        for (const std::string& line : Lines())
            text += line + "\n";
        return text;
    }
    // Starts over: no lines, and no site held back by an earlier burst.
    void Clear() {
        ClearLines();
        ForgetTraceSites();
    }
    // Forgets the lines but keeps the bursts running, so a repeat of a failure already traced
    // stays held back.
    void ClearLines() {
        std::lock_guard<std::mutex> guard(Lock());
        Kept().clear();
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Kept() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Keep(const char* line) {
        std::lock_guard<std::mutex> guard(Lock());
        Kept().emplace_back(line);
    }
};
