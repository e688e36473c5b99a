// LZ block codec: exact blocks for known inputs, agreement with the plain reference coder on many
// kinds of data (including the 288-byte boundary where groups turn into single items), round
// trips, and a decoder that refuses malformed blocks without writing past its destination.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ardelix/packs.h"
#include "support/file_bytes.h"
#include "support/lz_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Compress(const Bytes& in) {
    Bytes work(BlockCodecWorkSize);
    Bytes out(in.size() + BlockCodecMaxExpansion);
    uint32_t written = 0;
    CompressBlock(work.data(), in.data(), uint32_t(in.size()), out.data(), &written);
    EXPECT_LE(written, out.size());
    out.resize(written);
    return out;
}

// Decodes into a heap buffer of exactly `capacity` bytes so the sanitizer sees any stray write.
bool Decompress(const Bytes& block, size_t capacity, Bytes* result) {
    Bytes work(BlockCodecWorkSize);
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity > 0 ? capacity : 1]);
    uint32_t written = 0;
    const bool ok = DecompressBlock(work.data(), block.data(), uint32_t(block.size()), out.get(),
                                    uint32_t(capacity), &written);
    EXPECT_LE(written, capacity);
    result->assign(out.get(), out.get() + written);
    return ok;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = uint8_t(rng());
    return out;
}

// Text-like data with many short and long repeats.
Bytes WordSoup(size_t n, uint32_t seed) {
    static const char* words[] = {"pack ",  "entry ",  "image ", "the ",
                                  "frame ", "colour ", "\r\n",   "0123 "};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        const char* w = words[rng() % 8];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
    }
    out.resize(n);
    return out;
}

// 32-bit pixels of gradients and flat areas, where the same three bytes recur with a different
// fourth byte at almost every position.
Bytes Pixels(size_t n) {
    Bytes out;
    for (uint32_t i = 0; out.size() < n; ++i) {
        const uint32_t x = i % 256, y = i / 256;
        const bool flat = (x / 32 + y / 32) % 2 == 0;
        out.insert(out.end(), {uint8_t(y / 64), uint8_t(flat ? 40 : y), uint8_t(flat ? 200 : x),
                               uint8_t(flat ? 255 : 0)});
    }
    out.resize(n);
    return out;
}

// One three-byte string over and over, each time followed by a byte whose low four bits are the
// same as another's (0x05, 0x15, 0x25) or not (0x06) and then by one of two letters: the table's
// ways for that string then go past 3 bytes, stop at 3 with the same low four bits, or stop at 3
// without them, in every order.
Bytes FourthByteCollisions(size_t n, uint32_t seed) {
    static const uint8_t fourth[] = {0x05, 0x15, 0x25, 0x06};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n)
        out.insert(out.end(), {'a', 'b', 'c', fourth[rng() % 4], uint8_t("pq"[rng() % 2])});
    out.resize(n);
    return out;
}

TEST(LzCodec, KnownBlocks) {
    struct Case {
        const char* what;
        Bytes input;
        Bytes block;
    };
    Bytes abc33 = FromText(std::string(33, ' '));
    for (size_t i = 0; i < 33; ++i)
        abc33[i] = uint8_t("abc"[i % 3]);
    Bytes digitsThenLetters =
        FromText("123456789012345678123456789012345678abcdefghijklmnopqrstuvwxyz");

    Bytes abcBlock = {0, 0, 0, 0, 0x08, 0x00, 'a', 'b', 'c', 0x5F, 0xE8};
    abcBlock.insert(abcBlock.end(), abc33.end() - 12, abc33.end());
    Bytes lettersBlock = {0, 0, 0, 0, 0x03, 0x00, 0x7F, 0x80, 0x7F, 0x80};
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    lettersBlock.insert(lettersBlock.end(), letters.begin(), letters.begin() + 14);
    lettersBlock.push_back(0x00);
    lettersBlock.push_back(0xF0);
    lettersBlock.insert(lettersBlock.end(), letters.begin() + 14, letters.end());

    const Case cases[] = {
        {"empty", {}, {1, 0, 0, 0}},
        {"one byte", FromText("a"), {1, 0, 0, 0, 'a'}},
        {"six bytes that do not shrink",
         FromText("abcdef"),
         {1, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f'}},
        {"abc repeated", abc33, abcBlock},
        {"start string matches", digitsThenLetters, lettersBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Compress(c.input), c.block);
        Bytes back;
        ASSERT_TRUE(Decompress(c.block, c.input.size(), &back));
        EXPECT_EQ(back, c.input);
    }
}

TEST(LzCodec, ShortInputsAreStored) {
    for (size_t n = 0; n < 6; ++n) {
        const Bytes in(n, 'x');
        const Bytes block = Compress(in);
        ASSERT_EQ(block.size(), n + 4);
        EXPECT_EQ(block[0], 1);
    }
}

// The library's blocks equal the plain coder's on every kind of data and decode back exactly.
TEST(LzCodec, MatchesReferenceAndRoundTrips) {
    std::vector<std::pair<std::string, Bytes>> inputs;
    for (size_t n : {6u, 7u, 17u, 18u, 19u, 35u, 36u, 37u, 100u}) {
        inputs.push_back({"repeat " + std::to_string(n), Bytes(n, 'z')});
        inputs.push_back({"soup " + std::to_string(n), WordSoup(n, uint32_t(n))});
    }
    // Around the point where 16-item groups give way to single items, in both coders.
    for (size_t n = 280; n <= 330; ++n)
        inputs.push_back({"soup " + std::to_string(n), WordSoup(n, uint32_t(n))});
    inputs.push_back({"zeros 1 MiB", Bytes(1 << 20, 0)});
    inputs.push_back({"random 64 KiB", RandomBytes(65536, 1)});
    inputs.push_back({"random 300", RandomBytes(300, 2)});
    inputs.push_back({"soup 200 KiB", WordSoup(200000, 3)});
    inputs.push_back({"pixels 256 KiB", Pixels(256 * 1024)});
    inputs.push_back({"fourth-byte collisions 100 KiB", FourthByteCollisions(100000, 8)});
    // The largest block whose table words keep bits of the byte after the three, and one beyond.
    inputs.push_back({"fourth-byte collisions 512 KiB - 1", FourthByteCollisions(0x7FFFF, 9)});
    inputs.push_back({"pixels 512 KiB", Pixels(0x80000)});
    // The largest block whose table positions share their word with hash bits, and one beyond
    // it, where the coder keeps whole positions.
    inputs.push_back({"soup 8 MiB - 1", WordSoup((8u << 20) - 1, 7)});
    inputs.push_back({"soup 17 MB", WordSoup(17000000, 6)});
    Bytes mixed = WordSoup(50000, 4);
    Bytes noise = RandomBytes(20000, 5);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    mixed.insert(mixed.end(), 5000, 0xAA);
    inputs.push_back({"mixed", mixed});
    Bytes period;
    for (int i = 0; i < 40000; ++i)
        period.push_back(uint8_t((i * 7) % 19));
    inputs.push_back({"short period", period});
    inputs.push_back({"this test's source",
                      ReadWholeFile(std::string(ARDELIX_TESTS_DIR) + "/packs/lz_codec_test.cpp")});
    ASSERT_FALSE(inputs.back().second.empty());

    for (const auto& [what, in] : inputs) {
        SCOPED_TRACE(what);
        const Bytes block = Compress(in);
        EXPECT_EQ(block, lzreference::Compress(in));
        EXPECT_LE(block.size(), in.size() + BlockCodecMaxExpansion);
        Bytes back;
        ASSERT_TRUE(Decompress(block, in.size(), &back));
        EXPECT_EQ(back, in);
        if (block[0] != 1) {
            EXPECT_EQ(lzreference::Decompress(block), in);
        }
    }
}

// A compressed block built item by item, not by the compressor: `copyChance` in 256 of the items
// are copies. Literals come from four letters, so few buckets fill, and each copy names one of the
// eight ways of a bucket that a run of three literals has filled (or, one time in eight, any slot,
// mostly the start string). Lengths are 3 bytes half of the time, any other length otherwise.
Bytes ItemStream(size_t items, uint32_t copyChance, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes block = {0, 0, 0, 0};
    std::vector<uint32_t> filledBuckets = {0};
    uint8_t recent[3] = {};
    size_t literalsInRow = 0;
    size_t control = 0;
    for (size_t item = 0; item < items; ++item) {
        if (item % 16 == 0) {
            control = block.size();
            block.insert(block.end(), {0, 0});
        }
        if (rng() % 256 < copyChance) {
            block[control + (item % 16) / 8] |= uint8_t(1u << (item % 8));
            const uint32_t bucket = filledBuckets[rng() % filledBuckets.size()];
            const uint32_t slot = rng() % 8 == 0 ? rng() % 4096 : bucket * 8 + rng() % 8;
            const uint32_t extra = rng() % 2 == 0 ? 0 : rng() % 16;
            block.push_back(uint8_t(((slot >> 4) & 0xF0u) | extra));
            block.push_back(uint8_t(slot));
            literalsInRow = 0;
        } else {
            const uint8_t literal = uint8_t("abcd"[rng() % 4]);
            block.push_back(literal);
            recent[0] = recent[1];
            recent[1] = recent[2];
            recent[2] = literal;
            if (++literalsInRow >= 3) filledBuckets.push_back(lzreference::Bucket(recent));
        }
    }
    return block;
}

// Whatever mix and order of literals and copies a block holds, including ones the compressor
// would not make, the library decodes it as the plain decoder does.
TEST(LzCodec, AnyItemStreamDecodesAsThePlainDecoder) {
    const uint32_t copyChances[] = {0, 30, 90, 128, 170, 230, 256};
    uint32_t seed = 0;
    for (uint32_t chance : copyChances) {
        for (size_t items : {17u, 100u, 5000u}) {
            for (int variant = 0; variant < 4; ++variant) {
                SCOPED_TRACE(std::to_string(chance) + " in 256 copies, " + std::to_string(items) +
                             " items, seed " + std::to_string(seed));
                const Bytes block = ItemStream(items, chance, ++seed);
                const Bytes expected = lzreference::Decompress(block);
                Bytes out;
                ASSERT_TRUE(Decompress(block, expected.size(), &out));
                ASSERT_EQ(out, expected);
            }
        }
    }
}

TEST(LzCodec, IncompressibleDataFallsBackToStored) {
    const Bytes in = RandomBytes(10000, 9);
    const Bytes block = Compress(in);
    ASSERT_EQ(block.size(), in.size() + 4);
    EXPECT_EQ(block[0], 1);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), block.begin() + 4));
}

TEST(LzCodec, AnyMethodByteButOneMeansCompressed) {
    const Bytes in = WordSoup(5000, 11);
    Bytes block = Compress(in);
    ASSERT_EQ(block[0], 0);
    for (uint8_t method : {2, 0x7F, 0xFF}) {
        block[0] = method;
        Bytes back;
        ASSERT_TRUE(Decompress(block, in.size(), &back));
        EXPECT_EQ(back, in);
    }
}

TEST(LzCodec, RunBlockCodecDispatchesOnAction) {
    const Bytes in = WordSoup(3000, 12);
    Bytes work(BlockCodecWorkSize);
    Bytes block(in.size() + BlockCodecMaxExpansion);
    uint32_t length = 0;
    ASSERT_TRUE(RunBlockCodec(1, work.data(), in.data(), uint32_t(in.size()), block.data(),
                              uint32_t(block.size()), &length));
    block.resize(length);
    EXPECT_EQ(block, Compress(in));

    Bytes out(in.size());
    ASSERT_TRUE(RunBlockCodec(2, work.data(), block.data(), length, out.data(),
                              uint32_t(out.size()), &length));
    EXPECT_EQ(length, in.size());
    EXPECT_EQ(out, in);

    Bytes untouched(16, 0x5A);
    for (uint8_t action : {0, 3, 0xFF}) {
        length = 77;
        EXPECT_TRUE(RunBlockCodec(action, work.data(), in.data(), uint32_t(in.size()),
                                  untouched.data(), 16, &length));
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(untouched, Bytes(16, 0x5A));
    }
    // Compression needs room for the worst case; less is refused rather than overrun.
    Bytes small(in.size());
    EXPECT_FALSE(RunBlockCodec(1, work.data(), in.data(), uint32_t(in.size()), small.data(),
                               uint32_t(small.size()), &length));
}

TEST(LzCodec, WorkMemoryNeedNotBeAligned) {
    const Bytes in = WordSoup(4000, 13);
    Bytes work(BlockCodecWorkSize);
    Bytes block(in.size() + BlockCodecMaxExpansion);
    uint32_t written = 0;
    CompressBlock(work.data() + 1, in.data(), uint32_t(in.size()), block.data(), &written);
    block.resize(written);
    EXPECT_EQ(block, Compress(in));
    Bytes out(in.size());
    ASSERT_TRUE(DecompressBlock(work.data() + 3, block.data(), written, out.data(),
                                uint32_t(out.size()), &written));
    EXPECT_EQ(out, in);
}

TEST(LzCodec, DestinationTooSmallIsRefused) {
    for (const Bytes& in : {WordSoup(5000, 14), Bytes(4000, 'q'), RandomBytes(500, 15)}) {
        const Bytes block = Compress(in);
        for (size_t capacity : {size_t(0), size_t(1), in.size() / 2, in.size() - 1}) {
            SCOPED_TRACE(capacity);
            Bytes out;
            EXPECT_FALSE(Decompress(block, capacity, &out));
        }
    }
}

TEST(LzCodec, TruncatedBlocksNeverOverrun) {
    const Bytes in = WordSoup(2000, 16);
    const Bytes block = Compress(in);
    ASSERT_EQ(block[0], 0);
    for (size_t cut = 0; cut < block.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes part(block.begin(), block.begin() + long(cut));
        Bytes out;
        if (Decompress(part, in.size(), &out)) {
            // A cut between items is a shorter valid block: it gives a prefix of the input.
            ASSERT_LT(out.size(), in.size());
            EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
        }
    }
}

TEST(LzCodec, MalformedBlocksAreReported) {
    struct Case {
        const char* what;
        Bytes block;
        size_t capacity;
    };
    const Case cases[] = {
        {"shorter than the header", {0, 0, 0}, 100},
        {"stored block larger than the destination", {1, 0, 0, 0, 'a', 'b', 'c'}, 2},
        {"control word without items", {0, 0, 0, 0, 0x00, 0x00}, 100},
        {"half a control word", {0, 0, 0, 0, 0x00}, 100},
        {"copy cut after its first byte", {0, 0, 0, 0, 0x01, 0x00, 0x7F}, 100},
        {"copy beyond the destination", {0, 0, 0, 0, 0x01, 0x00, 0x7F, 0x80}, 17},
        {"literal beyond the destination", {0, 0, 0, 0, 0x00, 0x00, 'a', 'b'}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        EXPECT_FALSE(Decompress(c.block, c.capacity, &out));
    }
}

// Random blocks of every size class decode or fail, always inside the destination.
TEST(LzCodec, GarbageStaysInBounds) {
    std::mt19937 rng(17);
    for (int round = 0; round < 3000; ++round) {
        Bytes block = RandomBytes(4 + rng() % 120, uint32_t(round));
        block[0] = uint8_t(rng() % 3 == 0 ? 1 : 0);
        const size_t capacity = rng() % 600;
        Bytes out;
        Decompress(block, capacity, &out);
    }
}

}  // namespace
