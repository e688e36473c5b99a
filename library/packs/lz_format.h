// The LZ block format of pack entries, shared by encoder and decoder: a hashed LZ77 coder whose
// copies name a slot of a 4096-entry position table instead of a distance, so both sides must
// hash the same three bytes and update their tables in exactly the same order. Blocks must stay
// byte-identical to existing packs, so every number here is part of the format.
#pragma once

#include <cstdint>
#include <cstring>

namespace lzformat {

constexpr uint32_t kTableEntries = 4096;
constexpr uint32_t kWays = 8;  // a bucket's entries, filled in turn by a cycling counter
constexpr uint32_t kBuckets = kTableEntries / kWays;
constexpr uint32_t kHeaderBytes = 4;  // method byte and three zero bytes
constexpr uint32_t kMaxCopy = 18;     // a copy's length minus 3 fills the item's low four bits
constexpr uint32_t kMinCopy = 3;      // the bytes a bucket's hash is made from
constexpr uint32_t kGroupItems = 16;  // items under one 16-bit control word
constexpr uint32_t kMethodStored = 1;

// Every table entry refers to this string until overwritten, so a copy can reproduce it before any
// data was seen. Padded so that word-wide reads of 18 bytes stay inside the array.
alignas(16) const uint8_t kStartString[32] = {'1', '2', '3', '4', '5', '6', '7', '8', '9',
                                              '0', '1', '2', '3', '4', '5', '6', '7', '8'};

// The hash of the three bytes at p. Its bits 4 to 12 pick the bucket; the encoder takes further
// bits of the same product for its table tags.
inline uint32_t HashProduct(const uint8_t* p) {
    const uint32_t v = (uint32_t(p[0]) << 8) ^ (uint32_t(p[1]) << 4) ^ p[2];
    return v * 40543u;
}
inline uint32_t BucketOfProduct(uint32_t product) {
    return (product >> 4) & (kBuckets - 1);
}
inline uint32_t BucketOf(const uint8_t* p) {
    return BucketOfProduct(HashProduct(p));
}

// A copy item's two bytes: the high four bits of the first and the whole second name the table
// slot, the low four bits of the first give the length minus 3.
inline uint32_t CopySlot(const uint8_t* item) {
    return ((uint32_t(item[0]) & 0xF0u) << 4) | item[1];
}
inline uint32_t CopyExtra(const uint8_t* item) {
    return item[0] & 0x0Fu;
}
inline void WriteCopyItem(uint8_t* item, uint32_t slot, uint32_t length) {
    item[0] = uint8_t(((slot & 0xF00u) >> 4) | (length - kMinCopy));
    item[1] = uint8_t(slot & 0xFFu);
}

// The position table in a caller's work area, which need not be aligned.
inline uint32_t* TableIn(void* work) {
    uintptr_t address = (reinterpret_cast<uintptr_t>(work) + 3u) & ~uintptr_t(3);
    return reinterpret_cast<uint32_t*>(address);
}

// A control word, or two bytes compared at once.
inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace lzformat
