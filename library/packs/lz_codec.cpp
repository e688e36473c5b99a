// The LZ block codec of pack entries: a hashed LZ77 coder whose copies name a slot of a 4096-entry
// position table instead of a distance, so encoder and decoder must update their tables in exactly
// the same order. Blocks must stay byte-identical to existing packs; speed comes from word-wide
// match tests and from unchecked 16-item groups whenever both buffers have room for a whole group.
#include "ardelix/packs.h"

#include <cstring>

namespace {

constexpr uint32_t kTableEntries = 4096;
constexpr uint32_t kWays = 8;
constexpr uint32_t kHeaderBytes = 4;
constexpr uint32_t kMaxCopy = 18;
constexpr uint32_t kMinCopy = 3;
constexpr uint32_t kGroupItems = 16;
constexpr uint32_t kMethodStored = 1;
// Table value standing for the start string; real entries are offsets into the data.
constexpr uint32_t kStartEntry = 0xFFFFFFFFu;

// Every table entry refers to this string until overwritten, so a copy can reproduce it before any
// data was seen. Padded so that word-wide reads of 18 bytes stay inside the array.
alignas(16) const uint8_t kStartString[32] = {'1', '2', '3', '4', '5', '6', '7', '8', '9',
                                              '0', '1', '2', '3', '4', '5', '6', '7', '8'};

uint32_t* TableIn(void* work) {
    uintptr_t address = (reinterpret_cast<uintptr_t>(work) + 3u) & ~uintptr_t(3);
    return reinterpret_cast<uint32_t*>(address);
}

void ResetTable(uint32_t* table) { std::memset(table, 0xFF, kTableEntries * sizeof(uint32_t)); }

inline uint32_t BucketOf(const uint8_t* p) {
    uint32_t v = (uint32_t(p[0]) << 8) ^ (uint32_t(p[1]) << 4) ^ p[2];
    return ((v * 40543u) >> 4) & 0x1FFu;
}

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Number of equal leading bytes of a and b, at most 18; both must be readable for 18 bytes.
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b) {
    uint64_t x = Load64(a) ^ Load64(b);
    if (x != 0) return uint32_t(__builtin_ctzll(x)) >> 3;
    x = Load64(a + 8) ^ Load64(b + 8);
    if (x != 0) return 8 + (uint32_t(__builtin_ctzll(x)) >> 3);
    uint32_t y = Load16(a + 16) ^ Load16(b + 16);
    if (y != 0) return 16 + (uint32_t(__builtin_ctz(y)) >> 3);
    return kMaxCopy;
}

// The position table with its shared insertion cycle.
struct PositionTable {
    uint32_t* entries;
    uint32_t cycle = 0;

    void Insert(uint32_t bucket, uint32_t position) {
        entries[bucket * kWays + cycle] = position;
        cycle = (cycle + 1) & (kWays - 1);
    }
};

inline const uint8_t* EntryBytes(uint32_t entry, const uint8_t* data) {
    return entry == kStartEntry ? kStartString : data + entry;
}

// Best of a bucket's 8 ways for the bytes at here: the first way with the longest match (up to
// 18; nothing can beat 18, so the search stops there).
inline uint32_t FindMatch(const uint8_t* here, const uint32_t* ways, const uint8_t* source, uint32_t* bestWay) {
    uint32_t best = 0;
    uint32_t way = 0;
    for (uint32_t w = 0; w < kWays; ++w) {
        const uint32_t length = MatchLength(here, EntryBytes(ways[w], source));
        if (length > best) {
            best = length;
            way = w;
            if (length == kMaxCopy) break;
        }
    }
    *bestWay = way;
    return best;
}

void StoreBlock(const uint8_t* source, uint32_t n, uint8_t* destination, uint32_t* writtenLength) {
    destination[0] = kMethodStored;
    destination[1] = destination[2] = destination[3] = 0;
    if (n > 0) std::memcpy(destination + kHeaderBytes, source, n);
    *writtenLength = n + kHeaderBytes;
}

}  // namespace

namespace {

// Encoder state: output, control word under construction and the two literals whose table
// insertion waits until their bucket's three bytes are known to the decoder too.
struct Encoder {
    PositionTable table;
    const uint8_t* source;
    uint8_t* out;
    uint32_t bits = 0xFFFF0000u;
    uint32_t pending1 = kNone;
    uint32_t pending2 = kNone;

    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // One item at p, which has at least 18 bytes after it; returns the bytes consumed.
    uint32_t Item(uint32_t p) {
        const uint8_t* here = source + p;
        const uint32_t bucket = BucketOf(here);
        uint32_t way = 0;
        const uint32_t best = FindMatch(here, table.entries + bucket * kWays, source, &way);
        if (best < kMinCopy) {
            *out++ = *here;
            bits &= 0xFFFEFFFFu;
            if (pending2 != kNone) table.Insert(pending2, p - 2);
            pending2 = pending1;
            pending1 = bucket;
            bits >>= 1;
            return 1;
        }
        const uint32_t slot = bucket * kWays + way;
        out[0] = uint8_t(((slot & 0xF00u) >> 4) | (best - kMinCopy));
        out[1] = uint8_t(slot & 0xFFu);
        out += 2;
        if (pending1 != kNone) {
            if (pending2 != kNone) {
                table.Insert(pending2, p - 2);
                pending2 = kNone;
            }
            table.Insert(pending1, p - 1);
            pending1 = kNone;
        }
        table.Insert(bucket, p);
        bits >>= 1;
        return best;
    }
};

}  // namespace

void CompressBlock(void* work, const uint8_t* source, uint32_t n, uint8_t* destination,
                   uint32_t* writtenLength) {
    Encoder e{PositionTable{TableIn(work)}, source, destination};
    ResetTable(e.table.entries);
    e.out[0] = e.out[1] = e.out[2] = e.out[3] = 0;
    e.out += kHeaderBytes;
    uint8_t* control = e.out;
    e.out += 2;
    uint32_t p = 0;
    // Groups of 16 items are taken while 16 maximal copies (288 bytes) still fit in the input;
    // near the end single items, and within the last 18 bytes only literals.
    const uint32_t groupLimit = kGroupItems * kMaxCopy;
    for (;;) {
        if (uint32_t(e.out - destination) > n) {
            StoreBlock(source, n, destination, writtenLength);
            return;
        }
        if (n - p >= groupLimit) {
            for (uint32_t item = 0; item < kGroupItems; ++item) p += e.Item(p);
        } else if (p == n) {
            break;
        } else if (n - p >= kMaxCopy) {
            p += e.Item(p);
        } else {
            *e.out++ = source[p++];
            e.bits = (e.bits & 0xFFFEFFFFu) >> 1;
        }
        if ((e.bits & 0xFFFF0000u) == 0) {
            control[0] = uint8_t(e.bits);
            control[1] = uint8_t(e.bits >> 8);
            control = e.out;
            e.out += 2;
            e.bits = 0xFFFF0000u;
        }
    }

    uint32_t bits = e.bits;
    while (bits & 0xFFFF0000u) bits >>= 1;
    control[0] = uint8_t(bits);
    control[1] = uint8_t(bits >> 8);
    if (control + 2 == e.out) e.out -= 2;
    *writtenLength = uint32_t(e.out - destination);
}

namespace {

// Decoder state shared by the checked and unchecked item paths.
struct Decoder {
    PositionTable table;
    uint8_t* out;
    uint32_t capacity;
    uint32_t produced = 0;
    uint32_t literalRun = 0;

    void AfterLiteral() {
        if (++literalRun == 3) {
            const uint32_t at = produced - 3;
            table.Insert(BucketOf(out + at), at);
            literalRun = 2;
        }
    }

    // Bookkeeping after a copy that started at `start`; mirrors the encoder's delayed insertions.
    void AfterCopy(uint32_t start, uint32_t slot) {
        if (literalRun != 0) {
            const uint32_t at = start - literalRun;
            table.Insert(BucketOf(out + at), at);
            if (literalRun == 2) table.Insert(BucketOf(out + at + 1), at + 1);
            literalRun = 0;
        }
        table.Insert(slot >> 3, start);
    }

    // Copy with room for 18 bytes at the output guaranteed by the caller.
    void CopyUnchecked(uint32_t slot, uint32_t length) {
        const uint32_t entry = table.entries[slot];
        uint8_t* to = out + produced;
        if (entry == kStartEntry || produced - entry >= kMaxCopy) {
            const uint8_t* from = entry == kStartEntry ? kStartString : out + entry;
            std::memcpy(to, from, 16);
            to[16] = from[16];
            to[17] = from[17];
        } else {
            const uint8_t* from = out + entry;
            for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
        }
        const uint32_t start = produced;
        produced += length;
        AfterCopy(start, slot);
    }

    bool CopyChecked(uint32_t slot, uint32_t length) {
        if (capacity - produced < length) return false;
        const uint32_t entry = table.entries[slot];
        const uint8_t* from = entry == kStartEntry ? kStartString : out + entry;
        uint8_t* to = out + produced;
        for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
        const uint32_t start = produced;
        produced += length;
        AfterCopy(start, slot);
        return true;
    }
};

}  // namespace

bool DecompressBlock(void* work, const uint8_t* block, uint32_t blockLength, uint8_t* destination,
                     uint32_t destinationCapacity, uint32_t* writtenLength) {
    *writtenLength = 0;
    if (blockLength < kHeaderBytes) return false;
    if (block[0] == kMethodStored) {
        const uint32_t length = blockLength - kHeaderBytes;
        if (length > destinationCapacity) return false;
        if (length > 0) std::memcpy(destination, block + kHeaderBytes, length);
        *writtenLength = length;
        return true;
    }

    Decoder d{PositionTable{TableIn(work)}, destination, destinationCapacity};
    ResetTable(d.table.entries);
    const uint8_t* in = block + kHeaderBytes;
    const uint8_t* const end = block + blockLength;
    constexpr uint32_t kGroupOutput = kGroupItems * kMaxCopy;
    uint32_t control = 1;

    while (in != end) {
        if (control == 1) {
            if (end - in < 2) return false;
            control = 0x10000u | in[0] | (uint32_t(in[1]) << 8);
            in += 2;
            if (in == end) return false;  // a control word with no item after it
        }
        if (end - in >= 32 && destinationCapacity - d.produced >= kGroupOutput) {
            // A whole group (its control word was just read): at most 32 input bytes and 288
            // output bytes, both known to fit.
            for (uint32_t item = 0; item < kGroupItems; ++item) {
                if (control & 1u) {
                    const uint32_t slot = ((uint32_t(in[0]) & 0xF0u) << 4) | in[1];
                    const uint32_t length = (in[0] & 0x0Fu) + kMinCopy;
                    in += 2;
                    d.CopyUnchecked(slot, length);
                } else {
                    d.out[d.produced++] = *in++;
                    d.AfterLiteral();
                }
                control >>= 1;
            }
            continue;
        }
        const uint32_t items = (end - in >= 32) ? kGroupItems : 1;
        for (uint32_t item = 0; item < items; ++item) {
            if (control & 1u) {
                if (end - in < 2) return false;
                const uint32_t slot = ((uint32_t(in[0]) & 0xF0u) << 4) | in[1];
                const uint32_t length = (in[0] & 0x0Fu) + kMinCopy;
                in += 2;
                if (!d.CopyChecked(slot, length)) return false;
            } else {
                if (d.produced == destinationCapacity) return false;
                d.out[d.produced++] = *in++;
                d.AfterLiteral();
            }
            control >>= 1;
        }
    }
    *writtenLength = d.produced;
    return true;
}

bool RunBlockCodec(uint8_t action, void* work, const uint8_t* source, uint32_t sourceLength,
                   uint8_t* destination, uint32_t destinationCapacity,
                   uint32_t* destinationLength) {
    *destinationLength = 0;
    if (action == BlockCompress) {
        if (destinationCapacity < BlockCodecMaxExpansion ||
            destinationCapacity - BlockCodecMaxExpansion < sourceLength) {
            return false;
        }
        CompressBlock(work, source, sourceLength, destination, destinationLength);
        return true;
    }
    if (action == BlockDecompress) {
        return DecompressBlock(work, source, sourceLength, destination, destinationCapacity,
                               destinationLength);
    }
    return true;
}
