// The walks over an AVI file's header lists and top-level chunks. Offsets are 64-bit and checked
// against the end of the enclosing list before anything is read, so a forged size only makes the
// check fail.
#include "media/avi_layout.h"

#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsTag(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// Lists nest a few levels deep ("hdrl" > "strl" > "odml"); deeper is not an AVI header.
constexpr int kDeepestList = 4;

// Every chunk between `at` and `end` fits before `end`; lists are checked inside too.
bool ChunksFit(const uint8_t* bytes, uint64_t at, uint64_t end, int depth) {
    if (depth > kDeepestList) return false;
    while (at + 8 <= end) {
        const uint8_t* header = bytes + at;
        const uint64_t length = ReadU32(header + 4);
        const uint64_t body = at + 8;
        if (body + length > end) return false;
        if (IsTag(header, "LIST") &&
            (length < 4 || !ChunksFit(bytes, body + 4, body + length, depth + 1)))
            return false;
        at = body + length + (length & 1);
    }
    return true;  // a last pad byte or a few stray bytes before the end are left to the reader
}

}  // namespace

bool AviHeaderListsFit(const uint8_t* head, size_t size) {
    if (head == nullptr || size < 12 || !IsTag(head, "RIFF") || !IsTag(head + 8, "AVI ")) {
        return false;
    }
    for (uint64_t at = 12; at + 12 <= size;) {
        const uint8_t* header = head + at;
        const uint64_t length = ReadU32(header + 4);
        const uint64_t body = at + 8;
        if (IsTag(header, "LIST") && IsTag(header + 8, "hdrl")) {
            return body + length <= size && ChunksFit(head, body + 4, body + length, 1);
        }
        at = body + length + (length & 1);
    }
    return false;
}

bool AviTopChunksFit(const AviChunkHeaderReader& read, uint64_t fileSize) {
    // The platform reader keeps chunk offsets in 32-bit signed integers.
    constexpr uint64_t kOffsetLimit = uint64_t{1} << 31;
    uint8_t header[8];
    for (uint64_t at = 12; at + 8 <= fileSize && read(at, header);) {
        const uint64_t body = at + 8, length = ReadU32(header + 4);
        if (body + length >= kOffsetLimit) return false;
        if (IsTag(header, "idx1")) return body + length <= fileSize;
        at = body + length + (length & 1);
    }
    return true;
}
