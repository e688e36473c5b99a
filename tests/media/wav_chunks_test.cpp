// The WAV chunk walk on files built byte by byte: chunks in any order around the two it needs,
// odd-sized chunks with their pad byte, files cut short anywhere, forged sizes, and format blocks
// whose extra-byte count claims more than the chunk holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "media/wav_chunks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Least significant byte first, as RIFF stores numbers: 0x01020304 is appended as 04 03 02 01.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// The id must have at least four characters, as exactly four are copied. The size field holds the
// body length without the pad byte: a 5-byte body writes size 5 but takes 8 + 5 + 1 = 14 bytes.
void PutChunk(Bytes& b, const char* id, const Bytes& body, bool pad = true) {
    b.insert(b.end(), id, id + 4);
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && body.size() % 2) b.push_back(0);
}

// Builds the 16-byte format block without an extra-byte count. Two channels at 44100 Hz and 16
// bits give 176400 bytes a second and a block size of 4. Tests patch it by offset: the tag is at
// 0, the block size at 12 and 13.
Bytes PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    Bytes f;
    Put16(f, 1);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * channels * bits / 8);
    Put16(f, uint16_t(channels * bits / 8));
    Put16(f, bits);
    return f;
}

Bytes Riff(const Bytes& chunks) {
    Bytes b = {'R', 'I', 'F', 'F'};
    // The form size counts the WAVE tag and the chunks, but not the eight bytes of the RIFF tag
    // and the size itself.
    Put32(b, uint32_t(4 + chunks.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// The pattern 1, 8, 15 and so on repeats only after 256 bytes, so samples read from a slightly
// wrong offset do not compare equal.
Bytes Samples(size_t n) {
    Bytes s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = uint8_t(i * 7 + 1);
    return s;
}

bool Parse(const Bytes& file, WaveFileData* wave) {
    return ParseWaveBytes(file.data(), file.size(), wave);
}

TEST(WaveChunks, FindsFormatAndDataPastOtherChunks) {
    Bytes chunks;
    // A walk that forgot the pad byte would look for the next chunk one byte early and miss the
    // format.
    PutChunk(chunks, "LIST", Bytes(5, 'x'));  // odd size: a pad byte follows
    PutChunk(chunks, "fmt ", PcmFormat(2, 44100, 16));
    PutChunk(chunks, "fact", Bytes(4, 0));
    PutChunk(chunks, "data", Samples(400));
    WaveFileData wave;
    ASSERT_TRUE(Parse(Riff(chunks), &wave));
    EXPECT_EQ(wave.FormatTag(), kWaveFormatPcm);
    ASSERT_EQ(wave.format.size(), kWaveFormatHeaderSize);
    // The chunk supplied bytes 0 to 15 only, so this byte of the extra count has to be filled in
    // by the parser.
    EXPECT_EQ(wave.format[16], 0);  // no extra bytes for PCM
    EXPECT_EQ(wave.samples, Samples(400));
}

// Each file breaks one requirement. The data chunk has to come after the format, so having both in
// the wrong order is refused as well.
TEST(WaveChunks, RejectsFilesWithoutAUsableFormatOrData) {
    Bytes noFormat, dataFirst, shortFormat, noChannels, noBlocks, noData;
    PutChunk(noFormat, "data", Samples(8));
    PutChunk(dataFirst, "data", Samples(8));
    PutChunk(dataFirst, "fmt ", PcmFormat(1, 8000, 8));
    // Fourteen bytes of value 1 give a nonzero tag, channel count and block size, which leaves the
    // missing two bytes as the reason to refuse.
    PutChunk(shortFormat, "fmt ", Bytes(14, 1));
    PutChunk(shortFormat, "data", Samples(8));
    PutChunk(noChannels, "fmt ", PcmFormat(0, 8000, 8));
    PutChunk(noChannels, "data", Samples(8));
    Bytes zeroAlign = PcmFormat(1, 8000, 8);
    // Bytes 12 and 13 are the block size; with zero there, the samples cannot be cut to whole
    // blocks.
    zeroAlign[12] = zeroAlign[13] = 0;
    PutChunk(noBlocks, "fmt ", zeroAlign);
    PutChunk(noBlocks, "data", Samples(8));
    PutChunk(noData, "fmt ", PcmFormat(1, 8000, 8));
    Bytes notWave = Riff(noData);
    // Offset 8 is the W of the WAVE tag. The last file in the list below, 11 bytes long, is one
    // byte short of the 12-byte form header.
    notWave[8] = 'A';
    WaveFileData wave;
    for (const Bytes& file : {Riff(noFormat), Riff(dataFirst), Riff(shortFormat), Riff(noChannels),
                              Riff(noBlocks), Riff(noData), notWave, Bytes(), Bytes(11, 0)}) {
        EXPECT_FALSE(Parse(file, &wave));
    }
}

TEST(WaveChunks, DataCutShortKeepsTheWholeBlocksThatArePresent) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", PcmFormat(2, 22050, 16));  // 4-byte blocks
    PutChunk(chunks, "data", Samples(400));
    Bytes file = Riff(chunks);
    // Both size fields still claim the full length. Of the 400 sample bytes 297 remain, which is
    // 74 whole blocks of 4 and one loose byte, so 296 are kept.
    file.resize(file.size() - 103);  // 297 sample bytes remain
    WaveFileData wave;
    ASSERT_TRUE(Parse(file, &wave));
    EXPECT_EQ(wave.samples, Samples(296));
}

TEST(WaveChunks, ForgedSizesStopAtTheEndOfTheBytes) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", PcmFormat(1, 8000, 8));
    chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
    // The chunk claims almost 4 GiB with ten bytes behind it; the parser has to take the ten and
    // still succeed.
    Put32(chunks, 0xFFFFFFF0u);
    Bytes samples = Samples(10);
    chunks.insert(chunks.end(), samples.begin(), samples.end());
    Bytes file = Riff(chunks);
    file[4] = file[5] = file[6] = file[7] = 0xFF;  // the form claims 4 GiB
    WaveFileData wave;
    ASSERT_TRUE(Parse(file, &wave));
    EXPECT_EQ(wave.samples, samples);

    // A chunk size that would wrap a 32-bit offset must not bring the walk back to the start.
    Bytes wrap;
    PutChunk(wrap, "junk", {});
    // The junk body starts at offset 20 of the file. Its size 0xFFFFFFFF plus a pad byte is 2^32,
    // which is zero in 32 bits, so a wrapped walk would go on at 20, find the valid format chunk
    // there and accept the file.
    wrap[4] = wrap[5] = wrap[6] = wrap[7] = 0xFF;
    PutChunk(wrap, "fmt ", PcmFormat(1, 8000, 8));
    PutChunk(wrap, "data", Samples(4));
    EXPECT_FALSE(Parse(Riff(wrap), &wave));

    // A form shorter than its chunks: what lies past the form's end is not read.
    Bytes inside;
    PutChunk(inside, "fmt ", PcmFormat(1, 8000, 8));
    PutChunk(inside, "data", Samples(100));
    Bytes shortForm = Riff(inside);
    // The sum is the WAVE tag, the whole format chunk, the data chunk's header and ten samples: 46
    // in place of the real 136. The data chunk still claims 100 bytes, so the form's end is what
    // limits it.
    shortForm[4] = 4 + 24 + 8 + 10;
    shortForm[5] = shortForm[6] = shortForm[7] = 0;
    ASSERT_TRUE(Parse(shortForm, &wave));
    EXPECT_EQ(wave.samples, Samples(10));
}

// The room for extra bytes is the chunk size less 18. A chunk of 20 has room for 2, so a claim of
// 500 becomes 2; one of 18 has none. PCM ends with a count of 0 whatever it claims.
TEST(WaveChunks, ExtraByteCountNeverExceedsTheFormatChunk) {
    const struct {
        uint16_t tag;
        size_t chunkSize;
        uint16_t claimed;
        uint16_t expected;
    } cases[] = {{0x11, 20, 2, 2}, {0x11, 20, 500, 2}, {0x11, 18, 9, 0},
                 {0x11, 16, 0, 0}, {0x02, 50, 32, 32}, {1, 18, 40, 0}};
    for (const auto& c : cases) {
        Bytes format = PcmFormat(1, 22050, 16);
        format[0] = uint8_t(c.tag);
        format.resize(c.chunkSize, 0);
        // A 16-byte chunk ends before the count field, so writing bytes 16 and 17 would run past
        // the vector.
        if (c.chunkSize >= 18) {
            format[16] = uint8_t(c.claimed);
            format[17] = uint8_t(c.claimed >> 8);
        }
        Bytes chunks;
        PutChunk(chunks, "fmt ", format);
        PutChunk(chunks, "data", Samples(64));
        WaveFileData wave;
        ASSERT_TRUE(Parse(Riff(chunks), &wave)) << c.chunkSize;
        // The stored block must really contain as many extra bytes as its count says, because a
        // reader of the format relies on that count.
        ASSERT_GE(wave.format.size(), kWaveFormatHeaderSize + c.expected);
        EXPECT_EQ(wave.format[16] | wave.format[17] << 8, c.expected)
            << "tag " << c.tag << " size " << c.chunkSize << " claimed " << c.claimed;
    }
}

TEST(WaveChunks, EveryTruncationAndRandomDamageIsHandled) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", PcmFormat(1, 8000, 16));
    PutChunk(chunks, "LIST", Bytes(7, 'i'));
    PutChunk(chunks, "data", Samples(64));
    const Bytes file = Riff(chunks);
    // The samples start at 12 + 24 + 16 + 8 = 60: form header, format chunk, padded LIST chunk and
    // data header. A file cut exactly there parses with no samples.
    const size_t dataStart = file.size() - 64;
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        Bytes part(file.begin(), file.begin() + cut);
        WaveFileData wave;
        const bool ok = Parse(part, &wave);
        EXPECT_EQ(ok, cut >= dataStart) << cut;
        if (ok) {
            // Blocks are 2 bytes here: a cut at 63 leaves 3 sample bytes and keeps 2.
            EXPECT_EQ(wave.samples.size(), (cut - dataStart) / 2 * 2);
        }
    }
    // The fixed seed yields the same number sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        Bytes damaged = file;
        for (int k = 0; k < 4; ++k)
            damaged[random() % damaged.size()] = uint8_t(random());
        WaveFileData wave;
        // Damage may hit only samples and leave a valid file, so either result is accepted; a
        // success must not report more samples than the file has bytes.
        if (Parse(damaged, &wave)) {
            EXPECT_LE(wave.samples.size(), damaged.size());
        }
    }
}

TEST(WaveChunks, ReadsFilesAndRefusesMissingOnesSayingWhy) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", PcmFormat(1, 11025, 8));
    PutChunk(chunks, "data", Samples(33));
    const Bytes file = Riff(chunks);
    const std::string path = "wav_chunks_test.wav";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    WaveFileData wave;
    ASSERT_TRUE(ReadWaveFile(path.c_str(), &wave));
    // The 33 samples are followed by a pad byte in the file, which must not be counted among them.
    EXPECT_EQ(wave.samples, Samples(33));
    std::remove(path.c_str());
    MediaReadFailure missing;
    EXPECT_FALSE(ReadWaveFile(path.c_str(), &wave, &missing));
    EXPECT_STREQ(missing.call, "fopen");
    MediaReadFailure unnamed;
    // A null name fails before a system call is made, so call stays null and only what gives the
    // reason.
    EXPECT_FALSE(ReadWaveFile(nullptr, &wave, &unnamed));
    EXPECT_EQ(unnamed.call, nullptr);
    EXPECT_STREQ(unnamed.what, "no file name");

    out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, 20, out);  // the form and half the format chunk's header
    std::fclose(out);
    MediaReadFailure cut;
    // This file opens, but its 20 bytes end after the format chunk's id and size. The failure lies
    // in the content, so again no call is named.
    EXPECT_FALSE(ReadWaveFile(path.c_str(), &wave, &cut));
    EXPECT_EQ(cut.call, nullptr);
    ASSERT_NE(cut.what, nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(std::string(cut.what).rfind("not a WAV file", 0), 0u) << cut.what;
    std::remove(path.c_str());
}

}  // namespace
