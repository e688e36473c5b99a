// How the pack tool talks: one-line errors on stderr prefixed with the tool's name, and a progress
// line that is drawn only when stderr is a terminal and the work is big enough to take a while, so
// logs, build output and small packs stay quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// Prints "ardelix-pack: message" on stderr.
void ReportError(const std::string& message);

// Packs below this many bytes finish too fast for a progress line to help.
constexpr uint64_t kProgressThresholdBytes = 4u << 20;

class ProgressLine {
public:
    // totalBytes: the size of the pack or of the inputs being packed.
    explicit ProgressLine(uint64_t totalBytes);
    ~ProgressLine();
    // Shows "[done/total] what": the first call at once, then at most ten times a second.
    void Update(size_t done, size_t total, const std::string& what);

private:
    bool enabled;
    bool drawn = false;
    std::chrono::steady_clock::time_point lastDrawn;
};
