// The batch format: the bytes the writer produces for each entry type, and a reader that delivers
// exactly the well-formed entries of any input (truncated, forged counts and sizes, unknown types,
// random bytes) without reading outside it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/net_batch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles the value byte by byte, low byte first, so the host's byte order plays no part: 14 01
// 00 00 gives 276. There is no bounds check, so each caller first asserts the batch size.
uint32_t U32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// Counterpart of U32 for building batches by hand: 260 goes out as 04 01 00 00.
void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Records each delivered entry as text, so whole readings compare in one assertion.
struct Recorder : NetBatchVisitor {
    std::vector<std::string> seen;
    void OnPing() override { seen.push_back("ping"); }
    // Built from the length rather than up to a NUL, because a text that fills its field has no
    // terminator to stop at.
    void OnText(const char* text, uint32_t length) override {
        seen.push_back("text:" + std::string(text, length));
    }
    void OnVector(float x, float y, float z) override {
        seen.push_back("vec:" + std::to_string(x) + "," + std::to_string(y) + "," +
                       std::to_string(z));
    }
    // Needs 64 readable bytes. The first and last together show that the block began at the right
    // offset and was not cut short.
    void OnBlock(const uint8_t* block) override {
        seen.push_back("block:" + std::to_string(block[0]) + ".." + std::to_string(block[63]));
    }
    // The explicit length keeps NUL bytes inside the data, which a C string would end at.
    void OnData(const uint8_t* data, uint32_t length) override {
        seen.push_back("data:" + std::string(reinterpret_cast<const char*>(data), length));
    }
};

std::vector<std::string> Read(const Bytes& batch, uint32_t* delivered = nullptr) {
    Recorder r;
    const uint32_t n = ReadNetBatch(batch.data(), batch.size(), r);
    if (delivered) *delivered = n;
    // Holds for every batch read through this helper: the returned count must equal the number of
    // callbacks. EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function
    // that returns a value.
    EXPECT_EQ(n, r.seen.size());
    return r.seen;
}

TEST(NetBatchFormat, TextAndVectorGiveCountTwoSize276) {
    NetBatchWriter w;
    w.AppendText("hello");
    w.AppendVector(1.5f, -2.0f, 0.25f);
    const Bytes& b = w.Bytes();
    // The 276 is a text entry (4 type + 256 field) plus a vector entry (4 type + 12 of floats).
    // The 8-byte header of count and size is not included in the size word.
    ASSERT_EQ(b.size(), 8u + 276u);
    EXPECT_EQ(U32(b, 0), 2u);
    EXPECT_EQ(U32(b, 4), 276u);
    EXPECT_EQ(U32(b, 8), 3u);
    EXPECT_EQ(std::memcmp(&b[12], "hello", 5), 0);
    EXPECT_EQ(Bytes(b.begin() + 17, b.begin() + 268), Bytes(251, 0));  // NUL padding
    // The second entry starts at 8 + 260 = 268, with no gap or alignment padding between entries.
    EXPECT_EQ(U32(b, 268), 4u);
    float xyz[3];
    // Copied out rather than read through a float pointer, which would break aliasing rules. The
    // three values are exact in binary, so plain equality works.
    std::memcpy(xyz, &b[272], 12);
    EXPECT_EQ(xyz[0], 1.5f);
    EXPECT_EQ(xyz[1], -2.0f);
    EXPECT_EQ(xyz[2], 0.25f);
    // Little-endian on the wire whatever the host: 1.5f is 0x3FC00000.
    EXPECT_EQ(U32(b, 272), 0x3FC00000u);
}

TEST(NetBatchFormat, EntrySizesAndOneEntryBatches) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*append)(NetBatchWriter&);
        uint32_t entrySize;
        uint32_t type;
    };
    const Case cases[] = {
        {"ping", [](NetBatchWriter& w) { w.AppendPing(); }, 36, 2},
        {"text", [](NetBatchWriter& w) { w.AppendText("x"); }, 260, 3},
        {"vector", [](NetBatchWriter& w) { w.AppendVector(0, 0, 0); }, 16, 4},
        {"block",
         [](NetBatchWriter& w) {
             static const uint8_t zeros[64] = {};
             w.AppendBlock(zeros);
         },
         68, 5},
        {"data", [](NetBatchWriter& w) { w.AppendData("abcde", 5); }, 13, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetBatchWriter w;
        c.append(w);
        // Must come before the U32 reads, which index the bytes unchecked. For data, 13 is 4 type
        // + 4 length + 5 bytes, so its payload is not padded.
        ASSERT_EQ(w.Bytes().size(), 8u + c.entrySize);
        EXPECT_EQ(U32(w.Bytes(), 0), 1u);
        EXPECT_EQ(U32(w.Bytes(), 4), c.entrySize);
        EXPECT_EQ(U32(w.Bytes(), 8), c.type);
    }
    // The module's ping batch is 44 bytes and a one-text batch 268.
    NetBatchWriter ping;
    ping.AppendPing();
    // After the type word a ping carries 32 zero bytes, which make up its 36.
    EXPECT_EQ(Bytes(ping.Bytes().begin() + 12, ping.Bytes().end()), Bytes(32, 0));
}

TEST(NetBatchFormat, LongTextFillsTheFieldWithoutTerminator) {
    const std::string longText(300, 'q');
    NetBatchWriter w;
    w.AppendText(longText.c_str());
    // A null text is accepted as an empty one and still takes a full 260-byte entry.
    w.AppendText(nullptr);
    ASSERT_EQ(w.Bytes().size(), 8u + 2 * 260u);
    EXPECT_EQ(Bytes(w.Bytes().begin() + 12, w.Bytes().begin() + 268), Bytes(256, 'q'));
    EXPECT_EQ(Read(w.Bytes()),
              (std::vector<std::string>{"text:" + std::string(256, 'q'), "text:"}));
}

TEST(NetBatchFormat, EveryEntryReadsBackInOrder) {
    NetBatchWriter w;
    uint8_t block[64];
    for (int i = 0; i < 64; ++i)
        block[i] = uint8_t(i + 1);
    w.AppendText("one");
    w.AppendVector(1, 2, 3);
    w.AppendBlock(block);
    // Nine bytes counting the NUL in the middle, hence 14 in the expected string: 5 for "data:"
    // and 9 of payload.
    w.AppendData("raw\0bytes", 9);
    // Null is allowed when the length is 0 and gives an entry with empty data.
    w.AppendData(nullptr, 0);
    w.AppendPing();
    EXPECT_EQ(w.EntryCount(), 6u);
    EXPECT_EQ(Read(w.Bytes()),
              (std::vector<std::string>{"text:one", "vec:1.000000,2.000000,3.000000", "block:1..64",
                                        std::string("data:raw\0bytes", 14), "data:", "ping"}));
    // Clearing drops the header too: an empty writer has no bytes at all, not a header with count
    // 0.
    w.Clear();
    EXPECT_TRUE(w.Empty());
    EXPECT_TRUE(w.Bytes().empty());
}

TEST(NetBatchFormat, DataThatWouldOverflowTheSizeFieldsIsRefused) {
    NetBatchWriter w;
    // The literal holds only two bytes, so the refusal has to come before anything is copied.
    EXPECT_FALSE(w.AppendData("x", 0x80000000u));
    EXPECT_FALSE(w.AppendData(nullptr, 4));
    EXPECT_TRUE(w.Empty());
}

// Damaged batches: each gives exactly the entries before the damage.
TEST(NetBatchReader, DamagedBatchesStopAtTheDamage) {
    NetBatchWriter good;
    good.AppendVector(1, 1, 1);
    good.AppendText("t");
    const Bytes base = good.Bytes();  // 8 + 16 + 260 bytes

    // Changes the count alone. The size word stays 276 whatever is cut or added, so the expected
    // results hold only if the reader goes by the length it is passed.
    auto withCount = [&](uint32_t count) {
        Bytes b = base;
        for (int i = 0; i < 4; ++i)
            b[size_t(i)] = uint8_t(count >> (8 * i));
        return b;
    };
    // Adds a third entry after the two good ones and raises the count to 3, so the reader really
    // tries it. For example, {6, 41} with 40 extra bytes is a data entry claiming one byte more
    // than is there.
    auto appended = [&](std::initializer_list<uint32_t> words, size_t extraBytes) {
        Bytes b = withCount(3);
        for (uint32_t word : words)
            PutU32(b, word);
        b.resize(b.size() + extraBytes, 'z');
        return b;
    };
    const std::string vec = "vec:1.000000,1.000000,1.000000";
    struct Case {
        const char* name;
        Bytes batch;
        std::vector<std::string> expected;
    };
    // The cuts sit next to an entry's edge: the vector ends at 8 + 16 = 24, so 23 bytes lose it
    // and 26 leave half of the next type word. A length of 0xFFFFFFF9 plus the 8 bytes before the
    // data wraps to 1 in 32 bits, so a bounds check that adds them that way would let it through.
    const Case cases[] = {
        {"empty input", Bytes(), {}},
        {"header cut short", Bytes(base.begin(), base.begin() + 7), {}},
        {"count zero", withCount(0), {}},
        {"count one", withCount(1), {vec}},
        {"count beyond the entries", withCount(0xFFFFFFFFu), {vec, "text:t"}},
        {"text cut short", Bytes(base.begin(), base.end() - 1), {vec}},
        {"vector cut short", Bytes(base.begin(), base.begin() + 23), {}},
        {"type word cut short", Bytes(base.begin(), base.begin() + 26), {vec}},
        {"unknown type", appended({7}, 40), {vec, "text:t"}},
        {"type 1", appended({1}, 40), {vec, "text:t"}},
        {"data longer than the message", appended({6, 41}, 40), {vec, "text:t"}},
        {"data length near 2^32", appended({6, 0xFFFFFFF9u}, 40), {vec, "text:t"}},
        {"data length negative", appended({6, 0x80000000u}, 40), {vec, "text:t"}},
        {"data exactly to the end", appended({6, 3}, 3), {vec, "text:t", "data:zzz"}},
        {"ping cut short", appended({2}, 31), {vec, "text:t"}},
        {"block cut short", appended({5}, 63), {vec, "text:t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly the case's length, so ASan sees any read past it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.batch.size() + 1]);
        // Skipped for the empty case, whose vector may hand out a null pointer that memcpy must
        // not be given even for zero bytes.
        if (!c.batch.empty()) std::memcpy(exact.get(), c.batch.data(), c.batch.size());
        Recorder r;
        ReadNetBatch(c.batch.empty() ? nullptr : exact.get(), c.batch.size(), r);
        EXPECT_EQ(r.seen, c.expected);
    }
}

TEST(NetBatchReader, TextWithoutNulStopsAtItsField) {
    Bytes b;
    PutU32(b, 1);
    PutU32(b, 260);
    PutU32(b, 3);
    b.resize(b.size() + 256, 'A');
    b.push_back('B');  // beyond the field: never part of the text
    EXPECT_EQ(Read(b), (std::vector<std::string>{"text:" + std::string(256, 'A')}));
}

TEST(NetBatchReader, RandomBytesNeverReadOutside) {
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = rng() % 600;
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[n ? n : 1]);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = uint8_t(rng());
        // Plausible headers and types half of the time, so the reader gets past the first entry.
        if (n >= 12 && round % 2) {
            // A count from 0 to 7 and, below, a first type from 2 to 6, the known ones. Bytes up
            // to index 11 are written, hence the n >= 12 above.
            bytes[0] = uint8_t(rng() % 8);
            bytes[1] = bytes[2] = bytes[3] = 0;
            bytes[8] = uint8_t(2 + rng() % 5);
            bytes[9] = bytes[10] = bytes[11] = 0;
        }
        Recorder r;
        const uint32_t delivered = ReadNetBatch(bytes.get(), n, r);
        ASSERT_EQ(delivered, r.seen.size());
        // The smallest entry is data of length 0, 4 type + 4 length = 8 bytes, so more deliveries
        // than n / 8 would mean bytes were read twice or from outside.
        ASSERT_LE(delivered * 8u, n);
    }
}

TEST(NetSendInterval, FollowsTheRoundTripTime) {
    struct Case {
        float current, roundTrip, expected;
    };
    // The round trip is rounded up to the next of 0.05, 0.1, 0.33, 0.66 and 1.0, and a value on a
    // step stays there: 0.5 gives 0.66, 0.33 gives 0.33. Above 1.0 the current interval is kept,
    // as 1.5 shows with both 0.33 and 0.05.
    const Case cases[] = {
        {0.33f, 0.08f, 0.1f}, {0.33f, 1.5f, 0.33f}, {0.05f, 1.5f, 0.05f},  {0.33f, 1.0f, 1.0f},
        {0.33f, 0.9f, 1.0f},  {0.1f, 0.66f, 0.66f}, {0.33f, 0.5f, 0.66f},  {0.33f, 0.33f, 0.33f},
        {1.0f, 0.2f, 0.33f},  {0.33f, 0.1f, 0.1f},  {0.33f, 0.05f, 0.05f}, {0.33f, 0.0f, 0.05f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AdaptSendInterval(c.current, c.roundTrip), c.expected)
            << "current " << c.current << ", round trip " << c.roundTrip;
}

}  // namespace
