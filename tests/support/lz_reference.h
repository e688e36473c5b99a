// A deliberately plain second implementation of the LZ block codec, written step by step from the
// format's description (byte loops, no word tricks, no unchecked fast paths). Tests compare the
// library's blocks with it byte for byte; the benchmark uses it as the straightforward baseline.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace lzreference {

// Packs bytes into groups of 16 items, each group led by a control word whose bits mark an item as
// a literal byte or a two-byte match, and unpacks them again. A match names a table slot, not a
// distance, so Compress and Decompress must make the same Table insertions in the same order. Both
// therefore hold a literal's position back until the two bytes after it are known.
constexpr int kStartString = -1;  // table entries: a position, or the start string
inline const uint8_t* StartString() {
    return reinterpret_cast<const uint8_t*>("123456789012345678");
}

// Hashes three bytes to a bucket from 0 to 511: "123" gives v = 0x3213 and bucket 240, which owns
// slots 1920 to 1927.
inline uint32_t Bucket(const uint8_t* p) {
    uint32_t v = (uint32_t(p[0]) << 8) ^ (uint32_t(p[1]) << 4) ^ uint32_t(p[2]);
    uint32_t product = v * 40543u;
    return (product >> 4) & 0x1FF;
}

struct Table {
    int entries[4096];
    int cycle = 0;
    Table() {
        for (int& e : entries)
            e = kStartString;
    }
    // The cycle is shared by all buckets, so one extra or missing insertion shifts the way of each
    // later entry.
    void Insert(uint32_t bucket, int position) {
        entries[bucket * 8 + uint32_t(cycle)] = position;
        cycle = (cycle + 1) % 8;
    }
};

inline std::vector<uint8_t> Compress(const std::vector<uint8_t>& in) {
    const size_t n = in.size();
    std::vector<uint8_t> out = {0, 0, 0, 0};
    size_t control = out.size();
    out.push_back(0);
    out.push_back(0);
    Table table;
    int pending1 = -1, pending2 = -1;
    // The ones in the upper half count the items left. An item's flag is bit 16, cleared for a
    // literal, then shifted down; after sixteen items the upper half is zero and the first flag is
    // bit 0.
    uint32_t bits = 0xFFFF0000u;
    size_t p = 0;
    bool finished = false;
    while (!finished) {
        // The size includes the header and the reserved control word, so an input under 6 bytes is
        // stored at once.
        if (out.size() > n) {
            std::vector<uint8_t> stored = {1, 0, 0, 0};
            stored.insert(stored.end(), in.begin(), in.end());
            return stored;
        }
        // 288 is 16 items of at most 18 bytes, so a whole group needs no end check.
        int items = (n - p >= 288) ? 16 : 1;
        for (int item = 0; item < items; ++item) {
            if (items == 1 && p == n) {
                finished = true;
                break;
            }
            // The last 17 bytes never start a match, which keeps the comparison inside the input;
            // n < 18 is tested first because n - 18 would wrap.
            if (n < 18 || p > n - 18) {
                out.push_back(in[p]);
                p += 1;
                bits &= ~0x10000u;
            } else {
                uint32_t bucket = Bucket(&in[p]);
                int bestLength = 0, bestWay = 0;
                for (int way = 0; way < 8; ++way) {
                    int entry = table.entries[bucket * 8 + uint32_t(way)];
                    const uint8_t* from =
                        entry == kStartString ? StartString() : &in[size_t(entry)];
                    int length = 0;
                    while (length < 18 && from[length] == in[p + size_t(length)])
                        ++length;
                    if (length > bestLength) {
                        bestLength = length;
                        bestWay = way;
                    }
                }
                if (bestLength < 3) {
                    out.push_back(in[p]);
                    bits &= ~0x10000u;
                    if (pending2 >= 0) table.Insert(uint32_t(pending2), int(p) - 2);
                    pending2 = pending1;
                    pending1 = int(bucket);
                    p += 1;
                } else {
                    uint32_t slot = bucket * 8 + uint32_t(bestWay);
                    // Slot 0xABC with length 10 becomes the bytes 0xA7 and 0xBC.
                    out.push_back(uint8_t(((slot & 0xF00) >> 4) | uint32_t(bestLength - 3)));
                    out.push_back(uint8_t(slot & 0xFF));
                    // Inserted only after the search, as Decompress reads the matched slot before
                    // it inserts these positions.
                    if (pending1 >= 0) {
                        if (pending2 >= 0) {
                            table.Insert(uint32_t(pending2), int(p) - 2);
                            pending2 = -1;
                        }
                        table.Insert(uint32_t(pending1), int(p) - 1);
                        pending1 = -1;
                    }
                    table.Insert(bucket, int(p));
                    p += size_t(bestLength);
                }
            }
            bits >>= 1;
        }
        if (finished) break;
        if ((bits & 0xFFFF0000u) == 0) {
            out[control] = uint8_t(bits & 0xFF);
            out[control + 1] = uint8_t((bits >> 8) & 0xFF);
            control = out.size();
            out.push_back(0);
            out.push_back(0);
            bits = 0xFFFF0000u;
        }
    }
    while (bits & 0xFFFF0000u)
        bits >>= 1;
    out[control] = uint8_t(bits & 0xFF);
    out[control + 1] = uint8_t((bits >> 8) & 0xFF);
    // The last group got no items; its control word would make Decompress read an item past the
    // end.
    if (control + 2 == out.size()) out.resize(control);
    return out;
}

// Trusts its input, as the format's own decoder does: only for blocks made by a compressor.
inline std::vector<uint8_t> Decompress(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> out;
    if (block[0] == 1) return std::vector<uint8_t>(block.begin() + 4, block.end());
    Table table;
    size_t r = 4;
    // Bit 16 of a loaded word is a marker: control is 1 again once all sixteen flags are shifted
    // out, so starting at 1 loads the first word.
    uint32_t control = 1;
    int literals = 0;
    auto insertAt = [&](size_t position) { table.Insert(Bucket(&out[position]), int(position)); };
    while (r != block.size()) {
        if (control == 1) {
            control = 0x10000u | block[r] | (uint32_t(block[r + 1]) << 8);
            r += 2;
        }
        int items = (block.size() - r >= 32) ? 16 : 1;
        for (int item = 0; item < items; ++item) {
            if (control & 1) {
                uint32_t slot = ((uint32_t(block[r]) & 0xF0) << 4) | block[r + 1];
                int length = (block[r] & 0x0F) + 3;
                r += 2;
                int entry = table.entries[slot];
                size_t start = out.size();
                // Copied byte by byte because the source may run into the bytes being written:
                // entry 7, start 10 and length 9 repeat three bytes three times.
                for (int i = 0; i < length; ++i) {
                    uint8_t byte =
                        entry == kStartString ? StartString()[i] : out[size_t(entry) + size_t(i)];
                    out.push_back(byte);
                }
                if (literals > 0) {
                    insertAt(start - size_t(literals));
                    if (literals == 2) insertAt(start - 1);
                    literals = 0;
                }
                table.Insert(slot / 8, int(start));
            } else {
                out.push_back(block[r++]);
                if (++literals == 3) {
                    insertAt(out.size() - 3);
                    literals = 2;
                }
            }
            control >>= 1;
        }
    }
    return out;
}

}  // namespace lzreference
