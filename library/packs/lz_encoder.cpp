// The LZ encoder: finds each item's longest copy among the 8 ways of its bucket and writes the
// block, or stores the input when coding would make it longer. Speed comes from tagged table
// entries that let it reject most ways without reading the data (and, in blocks below 512 KiB,
// read only the first of the ways that cannot go past 3 bytes); the output is fixed by the format.
#include "ardelix/packs.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "packs/lz_format.h"
#include "packs/lz_hints.h"

using namespace lzformat;

namespace {

// Index of the lowest set bit of a nonzero word, ready to address with. The instruction already
// clears the upper half of its 64-bit register, which the compiler's built-in does not know: it
// adds a widening move to every candidate way. (The decoder keeps the built-in: its count goes to
// a shift, which wants it in one particular register.)
inline size_t LowestBit(uint32_t x) {
#if defined(__GNUC__) && defined(__x86_64__)
    uint64_t index;
    __asm__("xor %k0, %k0\n\ttzcnt %k1, %k0" : "=&r"(index) : "r"(x) : "cc");
    return index;
#else
    return uint32_t(__builtin_ctz(x));
#endif
}

#if !defined(__SSE2__)
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
#endif

// A block that holds the input as it is, for input the coder would make longer.
void StoreBlock(const uint8_t* source, uint32_t n, uint8_t* destination, uint32_t* writtenLength) {
    destination[0] = kMethodStored;
    destination[1] = destination[2] = destination[3] = 0;
    if (n > 0) std::memcpy(destination + kHeaderBytes, source, n);
    *writtenLength = n + kHeaderBytes;
}

// The encoder's table entries carry a tag beside the position: 8 hash bits of the three bytes at
// that position that the bucket index does not already fix. A way whose tag differs cannot start
// with the same three bytes, so most ways are rejected from the table word alone, without touching
// the data they point to. Positions take the low 23 bits, and bit 23 marks start-string entries
// outside the start string's own bucket: they can never reach 3 bytes there, so they never match.
// A candidate way then holds exactly the item's tag bits above its position, and its data lies at
// (source - tag bits) + entry, with no test for the start string outside that one bucket. Blocks of
// 8 MiB or more keep whole positions and compare every way. The all-ones position stands for the
// start string. The layout is fixed at compile time so that the masks are immediates, not
// registers the hot loop lacks.
//
// Blocks below 512 KiB need only 19 position bits, and bit 19 becomes the marker. Bits 20 to 23
// then hold the low four bits of the byte after the three: a candidate whose four bits differ from
// the item's cannot go past 3 bytes, so when no candidate has the same four bits, the copy is
// simply the first candidate whose data starts with the item's 3 bytes (in pictures, where the same
// three bytes recur with a different fourth, that is one read instead of one per way).
template <uint32_t kPositionMask>
struct TagLayout {
    static constexpr uint32_t kFourthBits = kPositionMask == 0x7FFFFu ? 0x00F00000u : 0u;
    static constexpr uint32_t kTagBits = ~kPositionMask & ~kFourthBits;
    static constexpr bool kTagged = kTagBits != 0;
    static constexpr uint32_t kNeverMatches = kPositionMask + 1;  // the lowest tag bit

    // Tag bits of the three bytes at p in their place above the position, with the fourth byte's
    // bits where the layout has them; *bucket gets the bucket.
    static uint32_t TagOf(const uint8_t* p, uint32_t* bucket) {
        const uint32_t product = HashProduct(p);
        *bucket = BucketOfProduct(product);
        // The bucket uses product bits 4 to 12; the hashed value loses p[1], which the XOR puts
        // back.
        const uint32_t tag = ((product >> 13) ^ p[1]) & 0xFFu;
        return ((tag << 24) & kTagBits) | ((uint32_t(p[3]) << 20) & kFourthBits);
    }

    // Every entry refers to the start string; only its own bucket can match it.
    static void Reset(uint32_t* entries, uint32_t* startBucket) {
        const uint32_t startEntry = TagOf(kStartString, startBucket) | kPositionMask;
        std::fill(entries, entries + kTableEntries, kNeverMatches | kPositionMask);
        std::fill(entries + *startBucket * kWays, entries + (*startBucket + 1) * kWays, startEntry);
    }

    // Bit w set when way w of the bucket has the same bits as tag under mask (bits below the
    // tag, such as a bucket kept there, do not count).
    static uint32_t SameWays(const uint32_t* ways, uint32_t tag, uint32_t mask) {
#if defined(__SSE2__)
        // All 8 ways in two vector compares instead of 8 scalar ones with their bit shuffling.
        const __m128i tags = _mm_set1_epi32(int(tag));
        const __m128i bits = _mm_set1_epi32(int(mask));
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ways));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ways + 4));
        const __m128i lowSame =
            _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(low, tags), bits), zero);
        const __m128i highSame =
            _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(high, tags), bits), zero);
        return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(lowSame))) |
               (uint32_t(_mm_movemask_ps(_mm_castsi128_ps(highSame))) << 4);
#else
        uint32_t same = 0;
        for (uint32_t w = 0; w < kWays; ++w)
            same |= uint32_t(((ways[w] ^ tag) & mask) == 0) << w;
        return same;
#endif
    }

    // Ways with the item's tag, the only ones that can reach the 3 bytes of a copy; in
    // *fourthToo, those whose fourth byte's bits are the item's as well. Both are worked out for
    // every item: a branch on the first to skip the second costs more than the second.
    static uint32_t MatchingWays(const uint32_t* ways, uint32_t tag, uint32_t* fourthToo) {
        if (!kTagged) return *fourthToo = 0xFFu;
        const uint32_t same = SameWays(ways, tag, kTagBits);
        *fourthToo = kFourthBits != 0 ? SameWays(ways, tag, kTagBits | kFourthBits) : same;
        return same;
    }

    static const uint8_t* BytesOf(uint32_t entry, const uint8_t* data) {
        const uint32_t position = entry & kPositionMask;
        return position == kPositionMask ? kStartString : data + position;
    }
};

// Length of the common start of a and b within their first 16 bytes; both must be readable for 16
// bytes. All 16 are compared at once, so the length comes without a branch on its value.
inline uint32_t CommonPrefix16(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return uint32_t(__builtin_ctz(~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)))));
#else
    const uint64_t head = Load64(a) ^ Load64(b);
    const uint64_t x = Load64(a + 8) ^ Load64(b + 8);
    return head != 0 ? uint32_t(__builtin_ctzll(head)) >> 3
           : x != 0  ? 8 + (uint32_t(__builtin_ctzll(x)) >> 3)
                     : 16;
#endif
}

// Length of the common start of a and b past 16 equal bytes, at most 18.
inline uint32_t CommonPrefixPast16(const uint8_t* a, const uint8_t* b) {
    const uint32_t tail = (Load16(a + 16) ^ Load16(b + 16)) | 0x10000u;
    return 16 + (uint32_t(__builtin_ctz(tail)) >> 3);
}

// The first candidate way with the greatest length (a later way must be strictly longer); ways
// below 3 bytes are never chosen by the caller. The first way sets the mark without a comparison
// (the caller ignores its number when it is below 3 bytes). Nothing beats 18, so the search ends
// there; that test sits on the rare path past 16 equal bytes. bytesOf maps a way's entry to its
// data.
template <typename BytesOfEntry>
ARDELIX_ALWAYS_INLINE inline uint32_t LongestMatch(const uint8_t* here, const uint32_t* ways,
                                                   uint32_t candidates, BytesOfEntry bytesOf,
                                                   uint32_t* way) {
    size_t bestWay = LowestBit(candidates);
    candidates &= candidates - 1;
    const uint8_t* first = bytesOf(ways[bestWay]);
    uint32_t best = CommonPrefix16(here, first);
    if (ARDELIX_UNLIKELY(best == 16)) best = CommonPrefixPast16(here, first);
    while (candidates != 0) {
        const size_t w = LowestBit(candidates);
        candidates &= candidates - 1;
        const uint8_t* there = bytesOf(ways[w]);
        uint32_t length = CommonPrefix16(here, there);
        if (ARDELIX_UNLIKELY(length == 16)) {
            length = CommonPrefixPast16(here, there);
            if (length == kMaxCopy) {
                if (best < kMaxCopy) bestWay = w;
                best = kMaxCopy;
                break;
            }
        }
        bestWay = length > best ? w : bestWay;
        best = length > best ? length : best;
    }
    *way = uint32_t(bestWay);
    return best;
}

// The first candidate way whose data starts with the same 3 bytes as here; 0 when none does.
template <typename BytesOfEntry>
ARDELIX_ALWAYS_INLINE inline uint32_t FirstOfThree(const uint8_t* here, const uint32_t* ways,
                                                   uint32_t candidates, BytesOfEntry bytesOf,
                                                   uint32_t* way) {
    uint32_t head;
    std::memcpy(&head, here, 4);
    do {
        const size_t w = LowestBit(candidates);
        candidates &= candidates - 1;
        uint32_t there;
        std::memcpy(&there, bytesOf(ways[w]), 4);
        if (((head ^ there) & 0xFFFFFFu) == 0) {
            *way = uint32_t(w);
            return kMinCopy;
        }
    } while (candidates != 0);
    return 0;
}

// The encoder in one function, all of its state in locals: the item loop needs nearly every
// register, and state kept in a structure would be reloaded from memory. A literal's table
// insertion waits two items, until its bucket's three bytes are known to the decoder too; a waiting
// literal is kept as its tag with its bucket in the low bits (tags lie above bit 23, buckets below
// bit 9). Each layout's encoder stays a function of its own: in a file without the decoder the
// compiler would inline all three into CompressBlock, giving their loops other registers than the
// ones they were measured with.
template <uint32_t kPositionMask>
ARDELIX_NOINLINE void Compress(uint32_t* entries, const uint8_t* source, uint32_t n,
                               uint8_t* destination, uint32_t* writtenLength) {
    using Layout = TagLayout<kPositionMask>;
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    constexpr uint32_t kBucketBits = kBuckets - 1;
    uint32_t startBucket;
    Layout::Reset(entries, &startBucket);
    uint8_t* out = destination;
    out[0] = out[1] = out[2] = out[3] = 0;
    out += kHeaderBytes;
    uint8_t* control = out;
    out += 2;
    uint32_t cycle = 0;
    uint32_t bits = 0xFFFF0000u;
    uint32_t pending1 = kNone;
    uint32_t pending2 = kNone;
    auto insert = [&](uint32_t tagBucket, uint32_t position) {
        entries[(tagBucket & kBucketBits) * kWays + cycle] = (tagBucket & ~kBucketBits) | position;
        cycle = (cycle + 1) & (kWays - 1);
    };

    // One item at here, which has at least 18 bytes after it; returns the bytes consumed.
    auto item = [&](const uint8_t* here) ARDELIX_ALWAYS_INLINE -> uint32_t {
        // Tag and bucket travel as one word, as waiting literals keep them (one register less).
        uint32_t bucket;
        const uint32_t tagBucket = Layout::TagOf(here, &bucket) | bucket;
        const uint32_t* ways = entries + bucket * kWays;
        // Written as a literal now, so the byte is not kept through the search; a copy
        // overwrites it.
        *out = *here;

        // Ways whose tag matches; the others cannot reach the 3 bytes of a copy.
        uint32_t fourthToo;
        const uint32_t candidates = Layout::MatchingWays(ways, tagBucket, &fourthToo);
        uint32_t best = 0;
        uint32_t bestWay = 0;
        // Where the layout keeps fourth-byte bits, only ways whose bits are the same can go past
        // 3 bytes, so only they are searched in full. When none does, the copy is the first
        // candidate of all whose data starts with the item's 3 bytes (ties go to the first way).
        const uint32_t searched = Layout::kFourthBits != 0 ? fourthToo : candidates;
        if (searched != 0) {
            if (Layout::kTagged && ARDELIX_LIKELY(bucket != startBucket)) {
                const uintptr_t base = reinterpret_cast<uintptr_t>(source) -
                                       (tagBucket & (Layout::kTagBits | Layout::kFourthBits));
                best = LongestMatch(
                    here, ways, searched,
                    [base](uint32_t entry) {
                        return reinterpret_cast<const uint8_t*>(base + entry);
                    },
                    &bestWay);
            } else {
                best = LongestMatch(
                    here, ways, searched,
                    [source](uint32_t entry) { return Layout::BytesOf(entry, source); }, &bestWay);
            }
        }
        if (Layout::kFourthBits != 0 && best <= kMinCopy && candidates != 0) {
            best = FirstOfThree(
                here, ways, candidates,
                [source](uint32_t entry) { return Layout::BytesOf(entry, source); }, &bestWay);
        }

        if (best < kMinCopy) {
            ++out;
            bits = (bits & 0xFFFEFFFFu) >> 1;
            if (pending2 != kNone) insert(pending2, uint32_t(here - source) - 2);
            pending2 = pending1;
            pending1 = tagBucket;
            return 1;
        }

        const uint32_t slot = (tagBucket & kBucketBits) * kWays + bestWay;
        WriteCopyItem(out, slot, best);
        out += 2;
        bits >>= 1;
        const uint32_t p = uint32_t(here - source);
        if (pending1 != kNone) {
            if (pending2 != kNone) {
                insert(pending2, p - 2);
                pending2 = kNone;
            }
            insert(pending1, p - 1);
            pending1 = kNone;
        }
        insert(tagBucket, p);
        return best;
    };

    uint32_t p = 0;
    // Groups of 16 items are taken while 16 maximal copies (288 bytes) still fit in the input;
    // near the end single items, and within the last 18 bytes only literals.
    const uint32_t groupLimit = kGroupItems * kMaxCopy;
    for (;;) {
        if (uint32_t(out - destination) > n) {
            StoreBlock(source, n, destination, writtenLength);
            return;
        }
        if (ARDELIX_LIKELY(n - p >= groupLimit)) {
            // A whole group: the accumulator's upper half empties after its 16th item, which
            // saves a counter the item loop has no register for.
            const uint8_t* here = source + p;
            do {
                here += item(here);
            } while ((bits & 0xFFFF0000u) != 0);
            p = uint32_t(here - source);
        } else if (p == n) {
            break;
        } else if (n - p >= kMaxCopy) {
            p += item(source + p);
        } else {
            *out++ = source[p++];
            bits = (bits & 0xFFFEFFFFu) >> 1;
        }
        if ((bits & 0xFFFF0000u) == 0) {
            control[0] = uint8_t(bits);
            control[1] = uint8_t(bits >> 8);
            control = out;
            out += 2;
            bits = 0xFFFF0000u;
        }
    }

    while (bits & 0xFFFF0000u)
        bits >>= 1;
    control[0] = uint8_t(bits);
    control[1] = uint8_t(bits >> 8);
    if (control + 2 == out) out -= 2;
    *writtenLength = uint32_t(out - destination);
}

}  // namespace

void CompressBlock(void* work, const uint8_t* source, uint32_t n, uint8_t* destination,
                   uint32_t* writtenLength) {
    if (n <= 0x7FFFFu)
        Compress<0x7FFFFu>(TableIn(work), source, n, destination, writtenLength);
    else if (n <= 0x7FFFFFu)
        Compress<0x7FFFFFu>(TableIn(work), source, n, destination, writtenLength);
    else
        Compress<0xFFFFFFFFu>(TableIn(work), source, n, destination, writtenLength);
}
