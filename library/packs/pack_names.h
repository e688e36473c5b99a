// How pack entry and folder names compare: ASCII letters without regard to case, every other byte
// as it is, as on the file systems packs are made from. The reader's lookups and the writer's
// folder merging must agree, or a pack could hold two folders the reader cannot tell apart.
#pragma once

#include <cstddef>
#include <string_view>

inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}
