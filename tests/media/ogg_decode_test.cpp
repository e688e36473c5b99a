// Ogg Vorbis decoding on files encoded by the build (oggenc of a sox tone): the whole stream comes
// out as 16-bit PCM of the declared length, and cut, damaged or foreign files fail or decode what
// is there without reading or writing out of bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "media/ogg_decode.h"
#include "support/file_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Save(const std::string& path, const Bytes& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

int PeakOf(const PcmSamples& pcm) {
    int peak = 0;
    for (size_t i = 0; i + 1 < pcm.bytes.size(); i += 2) {
        const int v = int16_t(pcm.bytes[i] | pcm.bytes[i + 1] << 8);
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

TEST(OggDecode, WholeStreamBecomesPcmOfItsDeclaredLength) {
    PcmSamples pcm;
    ASSERT_TRUE(DecodeOggFile("tone_stereo.ogg", &pcm));
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.samplesPerSecond, 44100u);
    EXPECT_EQ(pcm.bytes.size(), 44100u * 4);  // one second, 2 channels of 16 bits
    EXPECT_GT(PeakOf(pcm), 8000);             // a tone, not silence

    ASSERT_TRUE(DecodeOggFile("tone_mono.ogg", &pcm));
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.samplesPerSecond, 22050u);
    EXPECT_EQ(pcm.bytes.size(), 22050u / 2 * 2);  // half a second
}

TEST(OggDecode, ForeignMissingAndCutFilesAreHandled) {
    PcmSamples pcm;
    MediaReadFailure foreign, missing;
    EXPECT_FALSE(DecodeOggFile("tone_pcm.wav", &pcm, &foreign));
    EXPECT_STREQ(foreign.call, "ov_open");
    EXPECT_EQ(foreign.result, -132) << "OV_ENOTVORBIS";
    EXPECT_STREQ(foreign.what, "OV_ENOTVORBIS (-132, not Vorbis data)");
    EXPECT_FALSE(DecodeOggFile("no_such_file.ogg", &pcm, &missing));
    EXPECT_STREQ(missing.call, "fopen");
    EXPECT_FALSE(DecodeOggFile(nullptr, &pcm));

    const Bytes whole = ReadWholeFile("tone_stereo.ogg");
    ASSERT_GT(whole.size(), 1000u);
    for (size_t cut : {size_t(0), size_t(30), size_t(200), whole.size() / 3, whole.size() / 2,
                       whole.size() - 1}) {
        Save("cut.ogg", Bytes(whole.begin(), whole.begin() + cut));
        if (DecodeOggFile("cut.ogg", &pcm)) {
            EXPECT_LE(pcm.bytes.size(), 44100u * 4) << cut;
            EXPECT_EQ(pcm.bytes.size() % 4, 0u) << cut;
        }
    }
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        Bytes damaged = whole;
        for (int k = 0; k < 20; ++k)
            damaged[200 + random() % (damaged.size() - 200)] = uint8_t(random());
        Save("damaged.ogg", damaged);
        if (DecodeOggFile("damaged.ogg", &pcm)) {
            EXPECT_LE(pcm.bytes.size(), 44100u * 4);
        }
    }
    std::remove("cut.ogg");
    std::remove("damaged.ogg");
}

}  // namespace
