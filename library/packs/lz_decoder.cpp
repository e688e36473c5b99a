// The LZ decoder: whole groups of 16 items without checks while both buffers have room for one,
// decoded by code specialised for each pattern of three items, then a checked tail item by item.
// Literal runs move in one 16-byte step and copies are built so that their loads never wait on
// recent stores; a damaged block is refused without writing past the destination.
#include "ardelix/packs.h"

#include <algorithm>
#include <cstring>

#include "packs/lz_decoder_steps.h"
#include "packs/lz_format.h"
#include "packs/lz_hints.h"

using namespace lzformat;
using namespace lzsteps;

namespace {

// Decoder table value standing for the start string; real entries are offsets into the data.
constexpr uint32_t kStartEntry = 0xFFFFFFFFu;

void ResetTable(uint32_t* table) {
    std::memset(table, 0xFF, kTableEntries * sizeof(uint32_t));
}

inline const uint8_t* EntryBytes(uint32_t entry, const uint8_t* data) {
    return entry == kStartEntry ? kStartString : data + entry;
}

// Output room that lets a whole group run without checks: 16 maximal copies, plus the bytes that
// the wide moves below may write past an item's end (at most 16, for a literal run or a 3-byte
// copy; they are overwritten by the items that follow or lie beyond the decoded data, always inside
// the destination).
constexpr uint32_t kCopySlack = 16;
constexpr uint32_t kGroupOutput = kGroupItems * kMaxCopy + kCopySlack;
// Input that lets a whole group run without checks: the control word, its items (at most 32
// bytes), and the 15 bytes past a literal run that its single 16-byte move may read.
constexpr uint32_t kGroupInput = 2 + 2 * kGroupItems + 16;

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
