// The platform-free rules every sound follows: the loudness table and the clamping of volume and
// pan, the kind a path opens as, and which requests an MP3 stream accepts in which state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "media/mp3_state.h"
#include "media/sound_kind.h"
#include "media/sound_volume.h"

namespace {

TEST(SoundVolume, TableIsHundredthsOfDecibelsOfEachSixtyFourth) {
    // Entry 0 is checked apart from the loop, because the logarithm of zero has no finite value;
    // the table holds -10000 there as silence.
    EXPECT_EQ(kVolumeTable[0], -10000);
    for (int i = 1; i < kVolumeTableSize; ++i) {
        // The factor 1000 is ten decibels per power of ten, times one hundred. Entry 32 gives 1000
        // * log10(0.5) = -301.03, which rounds to -301.
        EXPECT_EQ(kVolumeTable[i], std::lround(1000.0 * std::log10(i / 64.0))) << "entry " << i;
    }
    EXPECT_EQ(kVolumeTable[32], -301);
    EXPECT_EQ(kVolumeTable[63], -7);
    EXPECT_EQ(kVolumeTable[64], 0);
}

// The rows tell truncation from rounding. 0.01 * 64 = 0.64 falls to entry 0, so it is silent;
// 0.0157 * 64 = 1.0048 reaches entry 1, which is -1806; 0.999 * 64 = 63.9 stays at entry 63, which
// is -7. NaN must come out silent, while infinity clamps to full loudness.
TEST(SoundVolume, LoudnessIsClampedAndTruncatedToAnEntry) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float loudness;
        int32_t expected;
    } cases[] = {{0.5f, -301},     {2.0f, 0},
                 {1.0f, 0},        {-1.0f, -10000},
                 {0.0f, -10000},   {0.01f, -10000},
                 {0.0157f, -1806}, {0.999f, -7},
                 {nan, -10000},    {std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(VolumeForLoudness(c.loudness), c.expected) << "loudness " << c.loudness;
    }
}

// The sign flips and the scale is 10000, so 0.25 becomes -2500. Positions beyond one on either
// side stop at the limit, and NaN falls back to the centre.
TEST(SoundVolume, PanIsClampedAndMirrored) {
    const struct {
        float position;
        int32_t expected;
    } cases[] = {{0.25f, -2500},    {1.0f, -10000},
                 {-1.0f, 10000},    {3.0f, -10000},
                 {-7.0f, 10000},    {0.0f, 0},
                 {0.33333f, -3333}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PanForPosition(c.position), c.expected) << "position " << c.position;
    }
}

// Priority decides, not position in the path: .wav wins over .ogg, and .ogg over .mp3, so
// "a.mp3.ogg" is Ogg although .mp3 stands first. A match may lie in a folder name or before
// further letters. Matching respects case, so "SONG.OGG" matches nothing and gets the default,
// Wave, as do empty and null paths.
TEST(SoundKindChoice, FirstTextFoundInWholePathDecides) {
    const struct {
        const char* path;
        SoundKind kind;
    } cases[] = {
        {"music.ogg.wav", SoundKind::Wave},
        {"music.wav.ogg", SoundKind::Wave},
        {"SOUND.WAV", SoundKind::Wave},
        {"SONG.OGG", SoundKind::Wave},
        {"song.ogg", SoundKind::Ogg},
        {"tune.mp3", SoundKind::Stream},
        {"TUNE.MP3", SoundKind::Wave},
        {"a.mp3.ogg", SoundKind::Ogg},
        {"dir.ogg\\x.mp3", SoundKind::Ogg},
        {"noise", SoundKind::Wave},
        {"", SoundKind::Wave},
        {nullptr, SoundKind::Wave},
        {"x.mp3tmp", SoundKind::Stream},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseSoundKind(c.path), c.kind) << (c.path ? c.path : "(null)");
    }
}

TEST(StreamRequests, EachRequestIsAllowedOnlyInItsStates) {
    // These codes, the entries of requests and the rows of allowed share one index, so a new
    // request must take the same place in all three.
    const uint32_t refused[] = {0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u, 0x80000004u};
    const StreamRequest requests[] = {StreamRequest::Play, StreamRequest::Pause,
                                      StreamRequest::Rewind, StreamRequest::Stop,
                                      StreamRequest::SetVolume};
    // allowed[request][state] for the states 0 (nothing loaded) to 3 (running).
    const bool allowed[5][4] = {{false, true, true, false},
                                {false, true, false, true},
                                {false, true, true, true},
                                {false, false, true, true},
                                {false, true, true, true}};
    for (int r = 0; r < 5; ++r) {
        for (int32_t state = 0; state < 4; ++state) {
            const StreamTransition t = DecideStreamRequest(state, requests[r]);
            EXPECT_EQ(t.allowed, allowed[r][state]) << "request " << r << " state " << state;
            // The refusal code is compared in allowed states as well: it depends on the request
            // alone.
            EXPECT_EQ(t.refusal, refused[r]);
        }
    }
}

TEST(StreamRequests, SuccessLeadsToTheNextState) {
    EXPECT_EQ(DecideStreamRequest(StreamStopped, StreamRequest::Play).next, StreamRunning);
    EXPECT_EQ(DecideStreamRequest(StreamPaused, StreamRequest::Play).next, StreamRunning);
    // A stream that has not started can be paused directly, without running first.
    EXPECT_EQ(DecideStreamRequest(StreamStopped, StreamRequest::Pause).next, StreamPaused);
    EXPECT_EQ(DecideStreamRequest(StreamRunning, StreamRequest::Pause).next, StreamPaused);
    EXPECT_EQ(DecideStreamRequest(StreamRunning, StreamRequest::Stop).next, StreamStopped);
    EXPECT_EQ(DecideStreamRequest(StreamPaused, StreamRequest::SetVolume).next, StreamPaused);
    // The rewind's own stop moves the state; the seek leaves it.
    EXPECT_EQ(DecideStreamRequest(StreamStopped, StreamRequest::Rewind).next, StreamStopped);
    EXPECT_TRUE(IsStreamHeld(StreamPaused));
    EXPECT_FALSE(IsStreamHeld(StreamStopped));
    EXPECT_FALSE(IsStreamHeld(StreamRunning));
}

// The state is a plain integer, so values just below, just above and far beyond 0 to 3 must be
// refused too.
TEST(StreamRequests, UnknownStatesRefuseEverything) {
    for (int32_t state : {-1, 4, 1000}) {
        for (StreamRequest r : {StreamRequest::Play, StreamRequest::Pause, StreamRequest::Rewind,
                                StreamRequest::Stop, StreamRequest::SetVolume}) {
            EXPECT_FALSE(DecideStreamRequest(state, r).allowed);
        }
    }
}

}  // namespace
