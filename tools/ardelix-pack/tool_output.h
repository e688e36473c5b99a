// How the pack tool talks: one-line errors on stderr prefixed with the tool's name, and a progress
// line that is drawn only when stderr is a terminal, so logs and build output stay clean.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// Prints "ardelix-pack: message" on stderr.
void ReportError(const std::string& message);

class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    // Shows "[done/total] what", at most about ten times a second.
    void Update(size_t done, size_t total, const std::string& what);

private:
    bool enabled;
    bool drawn = false;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDrawn;
};
