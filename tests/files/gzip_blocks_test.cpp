// Gzip memory blocks: the bytes equal what zlib's gz file writer produces, reading follows gzread
// (members back to back, trailing bytes ignored, plain data passed through), damaged or truncated
// members fail, and the limited decoder never hands out more than its caller accepts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ardelix/files.h"
#include "files/gzip_inflate.h"
#include "support/file_bytes.h"
#include "support/trace_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes ownership of the block: it is copied and then released with std::free, so the caller must
// not use the pointer again.
Bytes Adopt(uint8_t* block, uint32_t size) {
    Bytes out(block, block + size);
    std::free(block);
    return out;
}

Bytes Gzip(const Bytes& in) {
    uint32_t size = 0;
    uint8_t* block = GzipMemoryBlock(in.data(), uint32_t(in.size()), &size);
    EXPECT_NE(block, nullptr);
    // The expectation above does not stop the test, so a failed compression returns an empty
    // vector instead of passing null on.
    return block ? Adopt(block, size) : Bytes();
}

// A null block means failure and leaves out untouched. Empty input therefore has to come back as a
// non-null block of size 0.
bool Gunzip(const Bytes& in, Bytes* out) {
    uint32_t size = 0;
    uint8_t* block = GunzipMemoryBlock(in.data(), uint32_t(in.size()), &size);
    if (block == nullptr) return false;
    *out = Adopt(block, size);
    return true;
}

// The same seed gives the same bytes on every run. The modulus 11 covers the eight letters, two
// spaces and newline but not the literal's closing NUL, and so small an alphabet compresses well.
Bytes Sample(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = uint8_t("abcdefgh  \n"[rng() % 11]);
    return out;
}

// What gzopen(..., "wb9") and gzwrite put in a file for these bytes.
Bytes ThroughGzFile(const Bytes& in) {
    const char* name = "gzip_blocks_test.gz";
    gzFile gz = gzopen(name, "wb9");
    EXPECT_NE(gz, nullptr);
    if (gz == nullptr) return {};
    for (size_t at = 0; at < in.size(); at += 16384) {
        const unsigned chunk = unsigned(std::min<size_t>(16384, in.size() - at));
        EXPECT_EQ(gzwrite(gz, in.data() + at, chunk), int(chunk));
    }
    // Closing writes the remaining compressed data and the trailer, so the file must not be read
    // before this.
    EXPECT_EQ(gzclose(gz), Z_OK);
    const Bytes file = ReadWholeFile(name);
    std::remove(name);
    return file;
}

TEST(GzipBlocks, SameBytesAsTheGzFileWriterAndRoundTrip) {
    // 0 never enters the writer's loop, 16384 is exactly one chunk, and 100000 takes seven: six
    // full ones and a last one of 1696 bytes.
    for (size_t n : {size_t(0), size_t(1), size_t(1000), size_t(16384), size_t(100000)}) {
        SCOPED_TRACE(n);
        const Bytes in = Sample(n, uint32_t(n));
        const Bytes gz = Gzip(in);
        EXPECT_EQ(gz, ThroughGzFile(in));
        Bytes back;
        ASSERT_TRUE(Gunzip(gz, &back));
        EXPECT_EQ(back, in);
    }
}

TEST(GzipBlocks, PlainDataPassesThrough) {
    // A gzip member starts with 0x1F 0x8B. A lone 0x1F and 0x1F 0x8A come close but are not
    // members, so they must be returned unchanged.
    for (const Bytes& in :
         {Bytes{}, Bytes{0x1F}, Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes{0x1F, 0x8A, 3}}) {
        // Filled beforehand so that the empty input passes only if the result really replaces the
        // old contents.
        Bytes out{9, 9};
        ASSERT_TRUE(Gunzip(in, &out));
        EXPECT_EQ(out, in);
    }
}

TEST(GzipBlocks, MembersFollowEachOtherAndTrailingBytesAreIgnored) {
    const Bytes a = Sample(3000, 1), b = Sample(5000, 2);
    Bytes stream = Gzip(a);
    const Bytes second = Gzip(b);
    stream.insert(stream.end(), second.begin(), second.end());
    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    Bytes out;
    ASSERT_TRUE(Gunzip(stream, &out));
    EXPECT_EQ(out, expected);

    // Bytes without the gzip signature are dropped after a member, though the same bytes at the
    // very start would be passed through as plain data.
    stream.insert(stream.end(), {'j', 'u', 'n', 'k'});
    ASSERT_TRUE(Gunzip(stream, &out));
    EXPECT_EQ(out, expected);
}

TEST(GzipBlocks, DamagedOrTruncatedMembersFail) {
    const Bytes gz = Gzip(Sample(20000, 3));
    Bytes out;
    // The cuts leave just the signature, just the ten-byte header, half the compressed data, and
    // everything except the trailer's last byte. Once the two signature bytes are present, the
    // input no longer counts as plain data.
    for (size_t cut : {size_t(2), size_t(10), gz.size() / 2, gz.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(Gunzip(Bytes(gz.begin(), gz.begin() + long(cut)), &out));
    }
    Bytes badCrc = gz;
    // The last eight bytes are the CRC-32 and then the length, four bytes each. The sixth from the
    // end lies in the CRC, so the data still inflates and only the checksum comparison can fail.
    badCrc[badCrc.size() - 6] ^= 0x01;
    EXPECT_FALSE(Gunzip(badCrc, &out));
    Bytes badData = gz;
    // Offset 20 is past the ten-byte header, inside the compressed data.
    badData[20] ^= 0xFF;
    EXPECT_FALSE(Gunzip(badData, &out));
}

// A block that does not inflate leaves one trace line; a good one leaves none.
TEST(GzipBlocks, DamagedDataIsTraced) {
    const Bytes gz = Gzip(Sample(20000, 5));
    TraceCapture trace;
    Bytes out;
    ASSERT_TRUE(Gunzip(gz, &out));
    // Checked before the damaged call, so the single line expected below can only come from that
    // call.
    EXPECT_TRUE(trace.Lines().empty());
    EXPECT_FALSE(Gunzip(Bytes(gz.begin(), gz.begin() + long(gz.size() / 2)), &out));
    EXPECT_EQ(trace.Lines(),
              std::vector<std::string>{
                  "ardelix: damaged gzip data or out of memory in GunzipMemoryBlock()"});
}

TEST(GzipBlocks, LimitedDecoderStopsAtItsLimit) {
    const Bytes in = Sample(70000, 4);
    const Bytes gz = Gzip(in);
    uint32_t size = 0;
    // The limit is inclusive: 70000 bytes are accepted with a limit of 70000. With 69999 the
    // result is null rather than a shortened block.
    uint8_t* exact =
        GunzipMemoryBlockLimited(gz.data(), uint32_t(gz.size()), uint32_t(in.size()), &size);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(Adopt(exact, size), in);
    EXPECT_EQ(
        GunzipMemoryBlockLimited(gz.data(), uint32_t(gz.size()), uint32_t(in.size() - 1), &size),
        nullptr);
    EXPECT_EQ(GunzipMemoryBlockLimited(gz.data(), uint32_t(gz.size()), 0, &size), nullptr);
    const Bytes plain = {'a', 'b', 'c'};
    // The limit also holds for data that is passed through: three plain bytes exceed a limit of 2.
    EXPECT_EQ(GunzipMemoryBlockLimited(plain.data(), 3, 2, &size), nullptr);
}

}  // namespace
