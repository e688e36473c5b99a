// Platform-free naming of numbered files such as screenshots: a pattern "shot.png" gives
// shot0000.png, shot0001.png ... and the first name the probe reports free is used.
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

// base + number ("%04d", more digits when needed) + extension, where the extension is the pattern
// from its first dot on (".bmp" when the pattern has no dot).
EngineString NumberedName(const EngineString& pattern, int32_t number);

// The numbered name with the lowest number for which `exists(name)` is false, or "" when every
// number up to the int32 limit is taken.
template <typename Exists>
EngineString FirstFreeNumberedName(const EngineString& pattern, Exists exists) {
    for (int32_t n = 0; n >= 0; ++n) {
        EngineString candidate = NumberedName(pattern, n);
        if (!exists(candidate.c_str())) return candidate;
        if (n == INT32_MAX) break;
    }
    return EngineString();
}
