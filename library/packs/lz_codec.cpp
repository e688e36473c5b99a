// The LZ block codec of pack entries: a hashed LZ77 coder whose copies name a slot of a 4096-entry
// position table instead of a distance, so encoder and decoder must update their tables in exactly
// the same order. Blocks must stay byte-identical to existing packs; speed comes from tagged table
// entries that let the encoder reject most ways without reading the data (and, in blocks below
// 512 KiB, read only the first of the ways that cannot go past 3 bytes), literal runs moved in one
// 16-byte step, copies whose loads never wait on recent stores, and unchecked 16-item groups
// whenever both buffers have room for a whole group, decoded by code specialised for each pattern
// of three items.
#include "ardelix/packs.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kTableEntries = 4096;
constexpr uint32_t kWays = 8;
constexpr uint32_t kHeaderBytes = 4;
constexpr uint32_t kMaxCopy = 18;
constexpr uint32_t kMinCopy = 3;
constexpr uint32_t kGroupItems = 16;
constexpr uint32_t kMethodStored = 1;
// Decoder table value standing for the start string; real entries are offsets into the data.
constexpr uint32_t kStartEntry = 0xFFFFFFFFu;

// Every table entry refers to this string until overwritten, so a copy can reproduce it before any
// data was seen. Padded so that word-wide reads of 18 bytes stay inside the array.
alignas(16) const uint8_t kStartString[32] = {'1', '2', '3', '4', '5', '6', '7', '8', '9',
                                              '0', '1', '2', '3', '4', '5', '6', '7', '8'};

#if defined(__GNUC__)
#define ARDELIX_LIKELY(x) __builtin_expect(!!(x), 1)
#define ARDELIX_UNLIKELY(x) __builtin_expect(!!(x), 0)
#define ARDELIX_ALWAYS_INLINE __attribute__((always_inline))
#define ARDELIX_COLD __attribute__((noinline, cold))
#else
#define ARDELIX_LIKELY(x) (x)
#define ARDELIX_UNLIKELY(x) (x)
#define ARDELIX_ALWAYS_INLINE
#define ARDELIX_COLD
#endif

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

uint32_t* TableIn(void* work) {
    uintptr_t address = (reinterpret_cast<uintptr_t>(work) + 3u) & ~uintptr_t(3);
    return reinterpret_cast<uint32_t*>(address);
}

void ResetTable(uint32_t* table) {
    std::memset(table, 0xFF, kTableEntries * sizeof(uint32_t));
}

inline uint32_t BucketOf(const uint8_t* p) {
    uint32_t v = (uint32_t(p[0]) << 8) ^ (uint32_t(p[1]) << 4) ^ p[2];
    return ((v * 40543u) >> 4) & 0x1FFu;
}

#if !defined(__SSE2__)
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
#endif

inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline const uint8_t* EntryBytes(uint32_t entry, const uint8_t* data) {
    return entry == kStartEntry ? kStartString : data + entry;
}

void StoreBlock(const uint8_t* source, uint32_t n, uint8_t* destination, uint32_t* writtenLength) {
    destination[0] = kMethodStored;
    destination[1] = destination[2] = destination[3] = 0;
    if (n > 0) std::memcpy(destination + kHeaderBytes, source, n);
    *writtenLength = n + kHeaderBytes;
}

// ---- Compression ------------------------------------------------------------------------------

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
        const uint32_t v = (uint32_t(p[0]) << 8) ^ (uint32_t(p[1]) << 4) ^ p[2];
        const uint32_t product = v * 40543u;
        *bucket = (product >> 4) & 0x1FFu;
        // The bucket uses product bits 4 to 12; v loses p[1], which the XOR puts back.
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
// bit 9).
template <uint32_t kPositionMask>
void Compress(uint32_t* entries, const uint8_t* source, uint32_t n, uint8_t* destination,
              uint32_t* writtenLength) {
    using Layout = TagLayout<kPositionMask>;
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    constexpr uint32_t kBucketBits = 0x1FFu;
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
        out[0] = uint8_t(((slot & 0xF00u) >> 4) | (best - kMinCopy));
        out[1] = uint8_t(slot & 0xFFu);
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

// ---- Decompression ----------------------------------------------------------------------------

namespace {

// Output room that lets a whole group run without checks: 16 maximal copies, plus the bytes that
// the wide moves below may write past an item's end (at most 16, for a literal run or a 3-byte
// copy; they are overwritten by the items that follow or lie beyond the decoded data, always inside
// the destination).
constexpr uint32_t kCopySlack = 16;
constexpr uint32_t kGroupOutput = kGroupItems * kMaxCopy + kCopySlack;
// Input that lets a whole group run without checks: the control word, its items (at most 32
// bytes), and the 15 bytes past a literal run that its single 16-byte move may read.
constexpr uint32_t kGroupInput = 2 + 2 * kGroupItems + 16;

// A copy item's two bytes: the high four bits of the first and the whole second name the table
// slot, the low four bits of the first give the length minus 3.
inline uint32_t CopySlot(const uint8_t* item) {
    return ((uint32_t(item[0]) & 0xF0u) << 4) | item[1];
}
inline uint32_t CopyExtra(const uint8_t* item) {
    return item[0] & 0x0Fu;
}

// Decoder state handed from the unchecked groups to the checked tail. The checked tail writes
// literals without any table work and inserts their positions in a batch at the next copy, the
// first moment the table is read again. The order of insertions is the encoder's: literals whose
// three hashed bytes are all literals come before the copy's table read, the last one or two (which
// hash bytes of the copy) after the copy, then the copy's own start.
struct Decoder {
    uint32_t* entries;
    uint8_t* out;
    size_t produced = 0;
    size_t unindexed = 0;  // first literal position not yet in the table
    uint32_t cycle = 0;
};

inline void InsertLiteral(uint32_t* entries, uint32_t* cycle, const uint8_t* out, size_t position) {
    entries[BucketOf(out + position) * kWays + *cycle] = uint32_t(position);
    *cycle = (*cycle + 1) & (kWays - 1);
}

// A copy byte by byte, so that a source less than its length back repeats a short pattern as the
// format defines; also reads the start string.
void CopyNear(uint8_t* out, size_t start, uint32_t entry, uint32_t length) {
    const uint8_t* from = EntryBytes(entry, out);
    for (uint32_t i = 0; i < length; ++i)
        out[start + i] = from[i];
}

// The rare close copy of the unchecked groups, kept out of line with the same arguments as the
// fast copy, so that the hot loop keeps no copies of them for it.
ARDELIX_COLD void CopyNearOutOfLine(uint8_t* out, size_t start, uint32_t entry, size_t extra) {
    CopyNear(out, start, entry, uint32_t(extra) + kMinCopy);
}

// Where a copy's bytes past its third come from: the source for a longer copy, the start string
// for a 3-byte one. Copy lengths follow the data, so a branch here mispredicts often, and compilers
// turn the plain conditional into one; a conditional move keeps it to two instructions.
inline const uint8_t* RestSource(size_t extra, const uint8_t* source) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    const uint8_t* rest = source;
    __asm__("test %1, %1\n\tcmovz %2, %0" : "+r"(rest) : "r"(extra), "r"(kStartString) : "cc");
    return rest;
#else
    return extra != 0 ? source : kStartString;
#endif
}

// One copy with room for 19 bytes at out + start; extra is its length - 3. The first three bytes (a
// whole copy, more often than not) move one by one: exact for a source at least 3 bytes back, and a
// byte load always takes its value straight from the store that wrote it, where a wider load
// spanning several recent stores (close sources are the rule in pictures) would wait for them to
// reach the cache. The rest moves in two 8-byte steps, each reading only bytes written before it
// when the source is at least 8 bytes back. A 3-byte copy moves those 16 spare bytes from the start
// string instead: they are never read, and this way they wait for no recent store. Neither choice
// branches on the length: the distance limit comes from a small table, the spare bytes' source
// from a conditional move. Longer copies from closer sources, and the start string (the all-ones
// entry), take the byte loop.
inline void CopyFrom(uint8_t* out, size_t start, uint32_t entry, size_t extra) {
    static constexpr uint8_t kFastDistance[16] = {3, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    if (ARDELIX_UNLIKELY(uint64_t(entry) + kFastDistance[extra] > start)) {
        CopyNearOutOfLine(out, start, entry, extra);
        return;
    }
    const uint8_t* from = out + entry;
    uint8_t* to = out + start;
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    const uint8_t* rest = RestSource(extra, from + kMinCopy);
    std::memcpy(to + 3, rest, 8);
    std::memcpy(to + 11, rest + 8, 8);
}

// The unchecked groups decode each group of 16 items in five steps of three items and a last step
// of one. Every step is code made for its pattern of literals and copies and for the number of
// literals before it whose table entries still wait for bytes (0, 1 or 2), so the literal
// bookkeeping is settled when the code is compiled. The only branch that follows the data is the
// jump from each step to the next, taken from the step's own code so that the processor predicts
// it from the steps before: regular data such as pictures, where a literal and a copy alternate,
// then runs without mispredictions. (Steps of two items measured slower for their twice as many
// jumps, steps of four for their three times larger code.)
constexpr unsigned kStepItems = 3;
constexpr unsigned kSteps = kGroupItems / kStepItems;  // and one item left for the last step
constexpr unsigned kStepPatterns = 1u << kStepItems;
constexpr unsigned kPendingCounts = 3;  // literals waiting before a step: 0, 1 or 2
constexpr unsigned kLastStep = kPendingCounts * kStepPatterns;  // first state of one-item steps

// The unchecked groups' position. It lives in one function's locals, so that the byte stores into
// the output cannot be taken to change it.
struct Cursor {
    uint32_t* entries;
    uint8_t* out;
    size_t produced;
    const uint8_t* in;
    uint32_t cycle;
};

// InsertLiteral on the cursor's own fields: handing it the cycle's address, the step code came out
// with more values kept on the stack and decoded 2-3 % slower.
ARDELIX_ALWAYS_INLINE inline void InsertAt(Cursor& c, size_t position) {
    c.entries[BucketOf(c.out + position) * kWays + c.cycle] = uint32_t(position);
    c.cycle = (c.cycle + 1) & (kWays - 1);
}

// Literals waiting for their table entry after the first `items` items of `pattern` (bit i set:
// item i is a copy). A copy settles them all; a third literal in a row settles the first of them,
// whose three hashed bytes are then known, in the order the encoder inserts them.
constexpr unsigned PendingAfter(unsigned pending, unsigned pattern, unsigned items) {
    for (unsigned i = 0; i < items; ++i)
        pending = (pattern >> i) & 1u ? 0u : (pending == 2 ? 2u : pending + 1);
    return pending;
}

// Literals from item `from` of the step up to its next copy or its end.
constexpr unsigned LiteralRun(unsigned pattern, unsigned from, unsigned items) {
    unsigned run = 0;
    while (from + run < items && !((pattern >> (from + run)) & 1u))
        ++run;
    return run;
}

template <unsigned kItems, unsigned kPending, unsigned kPattern, unsigned kItem = 0>
ARDELIX_ALWAYS_INLINE inline void DecodeStep(Cursor& c) {
    if constexpr (kItem < kItems) {
        constexpr unsigned pending = PendingAfter(kPending, kPattern, kItem);
        if constexpr ((kPattern >> kItem) & 1u) {
            const uint32_t slot = CopySlot(c.in);
            const size_t extra = CopyExtra(c.in);
            c.in += 2;
            CopyFrom(c.out, c.produced, c.entries[slot], extra);
            // The waiting literals hash bytes of the copy, so they follow its table read.
            if constexpr (pending == 2) InsertAt(c, c.produced - 2);
            if constexpr (pending >= 1) InsertAt(c, c.produced - 1);
            c.entries[(slot & (kTableEntries - kWays)) + c.cycle] = uint32_t(c.produced);
            c.cycle = (c.cycle + 1) & (kWays - 1);
            c.produced += extra + kMinCopy;
            DecodeStep<kItems, kPending, kPattern, kItem + 1>(c);
        } else {
            // A run of literals in one 16-byte move, cheaper than a move per byte; then the
            // entries of the literals that it completes (two back from each of its literals).
            constexpr unsigned run = LiteralRun(kPattern, kItem, kItems);
            std::memcpy(c.out + c.produced, c.in, 16);
            c.produced += run;
            c.in += run;
            for (unsigned i = 0; i < run; ++i) {
                if (pending + i >= 2) InsertAt(c, c.produced - run + i - 2);
            }
            DecodeStep<kItems, kPending, kPattern, kItem + run>(c);
        }
    }
}

// The state of the step that decodes the next items of control, with `pending` literals waiting.
constexpr unsigned StepState(unsigned pending, uint32_t control) {
    return pending * kStepPatterns + (control & (kStepPatterns - 1));
}
constexpr unsigned LastStepState(unsigned pending, uint32_t control) {
    return kLastStep + pending * 2 + (control & 1u);  // two patterns: a literal or a copy
}

// Every step as (state, items, literals waiting before it, pattern): states 0-23 are the
// three-item steps, 24-29 the last item of a group.
// clang-format off
#define ARDELIX_LZ_STEPS(X)                                                                      \
    X(0, 3, 0, 0) X(1, 3, 0, 1) X(2, 3, 0, 2) X(3, 3, 0, 3) X(4, 3, 0, 4) X(5, 3, 0, 5)          \
    X(6, 3, 0, 6) X(7, 3, 0, 7) X(8, 3, 1, 0) X(9, 3, 1, 1) X(10, 3, 1, 2) X(11, 3, 1, 3)        \
    X(12, 3, 1, 4) X(13, 3, 1, 5) X(14, 3, 1, 6) X(15, 3, 1, 7) X(16, 3, 2, 0) X(17, 3, 2, 1)    \
    X(18, 3, 2, 2) X(19, 3, 2, 3) X(20, 3, 2, 4) X(21, 3, 2, 5) X(22, 3, 2, 6) X(23, 3, 2, 7)    \
    X(24, 1, 0, 0) X(25, 1, 0, 1) X(26, 1, 1, 0) X(27, 1, 1, 1) X(28, 1, 2, 0) X(29, 1, 2, 1)
// clang-format on
#define ARDELIX_LZ_STATE_MATCHES(state, items, before, pattern)                    \
    static_assert(state == (items == kStepItems ? StepState(before, pattern)       \
                                                : LastStepState(before, pattern)), \
                  "the step list must follow StepState and LastStepState");
ARDELIX_LZ_STEPS(ARDELIX_LZ_STATE_MATCHES)
#undef ARDELIX_LZ_STATE_MATCHES

// Compilers that can jump to a label's address jump straight from each step to the next; others
// go through one switch, correct but slower.
#if defined(__GNUC__) && !defined(ARDELIX_LZ_SWITCH_DISPATCH)
#define ARDELIX_LZ_THREADED 1
#else
#define ARDELIX_LZ_THREADED 0
#endif

// Whole groups while both buffers have room for one, with no checks inside, from the start of a
// block; returns the input position after them.
const uint8_t* UncheckedGroups(Decoder* d, const uint8_t* in, const uint8_t* end,
                               uint32_t capacity) {
    Cursor c{d->entries, d->out, 0, in, 0};
    unsigned pending = 0;
    uint32_t control = 0;
    unsigned stepsLeft = 0;
#if ARDELIX_LZ_THREADED
#define ARDELIX_LZ_ADDRESS(state, items, before, pattern) &&step##state,
    static void* const kStepCode[] = {ARDELIX_LZ_STEPS(ARDELIX_LZ_ADDRESS)};
#undef ARDELIX_LZ_ADDRESS
#define ARDELIX_LZ_GO(next) goto* kStepCode[next]
#define ARDELIX_LZ_ENTRY(state) step##state:
#else
    unsigned step = 0;
#define ARDELIX_LZ_GO(next) \
    do {                    \
        step = (next);      \
        goto dispatch;      \
    } while (false)
#define ARDELIX_LZ_ENTRY(state) case state:
#endif

group:
    if (size_t(end - c.in) < kGroupInput || capacity - c.produced < kGroupOutput) goto done;
    control = Load16(c.in);
    c.in += 2;
    stepsLeft = kSteps;
    ARDELIX_LZ_GO(StepState(pending, control));

#if !ARDELIX_LZ_THREADED
dispatch:
    switch (step) {
#endif
#define ARDELIX_LZ_STEP(state, items, before, pattern)                    \
    ARDELIX_LZ_ENTRY(state)                                               \
    DecodeStep<items, before, pattern>(c);                                \
    pending = PendingAfter(before, pattern, items);                       \
    if (items == 1) goto group;                                           \
    control >>= kStepItems;                                               \
    if (--stepsLeft == 0) ARDELIX_LZ_GO(LastStepState(pending, control)); \
    ARDELIX_LZ_GO(StepState(pending, control));
        ARDELIX_LZ_STEPS(ARDELIX_LZ_STEP)
#undef ARDELIX_LZ_STEP
#if !ARDELIX_LZ_THREADED
    }  // every state ends in a jump: only a state outside the list would come out here
#endif
#undef ARDELIX_LZ_GO
#undef ARDELIX_LZ_ENTRY

done:
    d->produced = c.produced;
    d->unindexed = c.produced - pending;
    d->cycle = c.cycle;
    return c.in;
}
#undef ARDELIX_LZ_STEPS
#undef ARDELIX_LZ_THREADED

void IndexLiterals(Decoder* d, size_t upTo) {
    for (; d->unindexed < upTo; ++d->unindexed)
        InsertLiteral(d->entries, &d->cycle, d->out, d->unindexed);
}

// A copy near the end of either buffer: checked, and moved byte by byte.
bool CopyChecked(Decoder* d, uint32_t capacity, uint32_t slot, uint32_t length) {
    if (capacity - d->produced < length) return false;
    const size_t start = d->produced;
    if (start >= 2) IndexLiterals(d, start - 2);
    CopyNear(d->out, start, d->entries[slot], length);
    d->produced += length;
    IndexLiterals(d, start);
    d->entries[(slot & (kTableEntries - kWays)) + d->cycle] = uint32_t(start);
    d->cycle = (d->cycle + 1) & (kWays - 1);
    d->unindexed = d->produced;
    return true;
}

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

    Decoder d{TableIn(work), destination};
    ResetTable(d.entries);
    const uint8_t* const end = block + blockLength;
    // Room for whole groups only shrinks, so once the unchecked groups stop, the rest is checked.
    const uint8_t* in = UncheckedGroups(&d, block + kHeaderBytes, end, destinationCapacity);
    uint32_t control = 1;
    while (in != end) {
        if (control == 1) {
            if (end - in < 2) return false;
            control = 0x10000u | Load16(in);
            in += 2;
            if (in == end) return false;  // a control word with no item after it
        }
        // Groups are still taken whole while 32 bytes of block remain, single items after that.
        const uint32_t items = (end - in >= 32) ? kGroupItems : 1;
        for (uint32_t item = 0; item < items; ++item) {
            if (control & 1u) {
                if (end - in < 2) return false;
                const uint32_t slot = CopySlot(in);
                const uint32_t length = CopyExtra(in) + kMinCopy;
                in += 2;
                if (!CopyChecked(&d, destinationCapacity, slot, length)) return false;
            } else {
                if (d.produced == destinationCapacity) return false;
                d.out[d.produced++] = *in++;
            }
            control >>= 1;
        }
    }
    *writtenLength = uint32_t(d.produced);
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
