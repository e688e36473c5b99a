// Layout constants of pack files and little-endian field helpers, shared by the reader and the
// writer so that both agree on every offset. All integers in a pack are unsigned 32-bit LE.
#pragma once

#include <cstdint>

namespace packformat {

constexpr char kMagic[4] = {'Z', 'Q', 'P', 'K'};
constexpr char kVersion103[4] = {'1', '.', '0', '3'};
constexpr char kVersion210[4] = {'2', '.', '1', '0'};

// Version 1.03: magic, version, entry count, then one record offset per entry.
constexpr uint32_t kHeader103 = 12;
constexpr uint32_t kCountAt103 = 8;
constexpr uint32_t kName103 = 48;
constexpr uint32_t kRecord103 = 60;  // name, stored size, size, flags, 3 spare bytes
constexpr uint32_t kStoredSizeAt103 = 48;
constexpr uint32_t kSizeAt103 = 52;
constexpr uint32_t kFlagsAt103 = 56;

// Version 2.10: magic, version, two spare words, total file count, then the root folder node.
constexpr uint32_t kHeader210 = 20;
constexpr uint32_t kTotalAt210 = 16;
constexpr uint32_t kNodeCounts210 = 12;  // node value, subfolder count, file count
constexpr uint32_t kFoldersAt210 = 4;    // in the node counts
constexpr uint32_t kFilesAt210 = 8;
constexpr uint32_t kName210 = 260;
constexpr uint32_t kNodeEntry210 = 264;   // name and a 4-byte value (file entries: record offset)
constexpr uint32_t kRecord210 = 9;        // size, stored size, method
constexpr uint32_t kStoredSizeAt210 = 4;  // in the record
constexpr uint32_t kMethodAt210 = 8;

enum Method : uint8_t { kRaw = 0, kLz = 1, kGzip = 2 };

inline uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void WriteLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Largest output a codec block of storedSize bytes can decode to: every two bytes a copy of 18.
inline uint64_t MaxLzOutput(uint32_t storedSize) {
    return uint64_t(storedSize) * 9u + 18u;
}

}  // namespace packformat
