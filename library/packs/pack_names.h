// How pack entry and folder names compare: ASCII letters without regard to case, every other byte
// as it is, as on the file systems packs are made from. The reader's lookups and the writer's
// folder merging must agree, or a pack could hold two folders the reader cannot tell apart.
// FoldedName gives every spelling of a name one key, for hash tables of names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline unsigned char FoldedNameByte(char c) {
    const unsigned char x = static_cast<unsigned char>(c);
    return x >= 'a' && x <= 'z' ? static_cast<unsigned char>(x - 32) : x;
}

inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldedNameByte(a[i]) != FoldedNameByte(b[i])) return false;
    }
    return true;
}

// Two names are the same ignoring case exactly when their folded names are equal.
inline std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(FoldedNameByte(c));
    return folded;
}
