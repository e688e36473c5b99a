// Numbered file names (see numbered_name.h). The number is formatted into a buffer large enough
// for any int32, so counts past 9999 (and past seven digits) simply grow the name.
#include "images/numbered_name.h"

#include <cstdio>

EngineString NumberedName(const EngineString& pattern, int32_t number) {
    const int32_t dot = FindSubstring(pattern, EngineString("."), 0);
    EngineString base = pattern;
    EngineString extension(".bmp");
    if (dot != -1) {
        base = LeftChars(pattern, dot);
        extension = RightChars(pattern, StringLength(pattern) - StringLength(base));
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(number));
    return base + digits + extension;
}
