// Reading an ID3v2 tag header: "ID3", a version, flags and a 28-bit size kept in four 7-bit bytes.
#include "media/id3_tag.h"

#include <cstring>

uint64_t Id3TagLength(const uint8_t* head, size_t size) {
    if (head == nullptr || size < kId3HeaderBytes || std::memcmp(head, "ID3", 3) != 0 ||
        head[3] == 0xFF || head[4] == 0xFF)
        return 0;
    uint64_t body = 0;
    for (size_t i = 6; i < 10; ++i) {
        if (head[i] & 0x80) return 0;
        body = body << 7 | head[i];
    }
    const bool footer = (head[5] & 0x10) != 0;
    return kId3HeaderBytes + body + (footer ? kId3HeaderBytes : 0);
}
