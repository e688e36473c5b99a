// Error lines and the terminal-only progress line of the pack tool.
#include "tool_output.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define ARDELIX_ISATTY(fd) _isatty(fd)
#define ARDELIX_FILENO(f) _fileno(f)
#else
#include <unistd.h>
#define ARDELIX_ISATTY(fd) isatty(fd)
#define ARDELIX_FILENO(f) fileno(f)
#endif

void ReportError(const std::string& message) {
    std::fprintf(stderr, "ardelix-pack: %s\n", message.c_str());
}

// Decided once, here: a total of exactly 4 << 20 = 4194304 bytes still qualifies, one byte less
// keeps every Update silent.
ProgressLine::ProgressLine(uint64_t totalBytes)
    : enabled(totalBytes >= kProgressThresholdBytes &&
              ARDELIX_ISATTY(ARDELIX_FILENO(stderr)) != 0) {}

// Nothing was drawn if disabled, so redirected output gets no escape codes.
ProgressLine::~ProgressLine() {
    if (drawn) std::fprintf(stderr, "\r\033[K");
}

// The call with done == total skips the 100 ms limit, so the final count shows. A 70-byte name
// becomes "..." plus its last 57 bytes, 60 in all.
void ProgressLine::Update(size_t done, size_t total, const std::string& what) {
    if (!enabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn && now - lastDrawn < std::chrono::milliseconds(100) && done != total) return;
    lastDrawn = now;
    std::string shown = what.size() > 60 ? "..." + what.substr(what.size() - 57) : what;
    std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", done, total, shown.c_str());
    std::fflush(stderr);
    drawn = true;
}
