// How pack entry and folder names compare: ASCII letters without regard to case, every other byte
// as it is, as on the file systems packs are made from. The reader's lookups and the writer's
// folder merging must agree, or a pack could hold two folders the reader cannot tell apart.
// Both key their hash tables of names by the folded name.
#pragma once

#include <string>
#include <string_view>

inline unsigned char FoldedNameByte(char c) {
    const unsigned char x = static_cast<unsigned char>(c);
    return x >= 'a' && x <= 'z' ? static_cast<unsigned char>(x - 32) : x;
}

// Two names are the same ignoring case exactly when their folded names are equal.
inline std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(FoldedNameByte(c));
    return folded;
}
