// MP3 sounds through a real DirectShow graph under Wine: the states each request is allowed in
// and the codes of refusals, the volume sent to the graph, the end of the stream noticed by the
// playing test (which also measures duration and position), and looping by the frame pass.
#include "media/sound_test_support.h"

#include <cstdio>

#include "ardelix/sound.h"
#include "media/mp3_sound.h"

namespace {

using Mp3Sound = SoundSystemTest;

// The cast gives null both for a handle with no sound and for a sound of another kind, so the
// tests assert the result before using it.
StreamSound* StreamOf(int32_t handle) {
    return dynamic_cast<StreamSound*>(LookupSound(handle));
}

// Reads the volume back from the graph itself. The start value 1 lies above DirectShow's range of
// -10000 to 0, so a failed query or read cannot match an expected volume.
LONG GraphVolume(StreamSound* sound) {
    ComOwner<IBasicAudio> audio;
    LONG volume = 1;
    if (SUCCEEDED(sound->Graph()->QueryInterface(IID_IBasicAudio,
                                                 reinterpret_cast<void**>(audio.Receive())))) {
        audio->get_Volume(&volume);
    }
    return volume;
}

// A stopped stream still counts as playing, because the playing test goes by position against
// duration: a stream at its start has not reached its end.
TEST_F(Mp3Sound, NeverStartedStreamRefusesStopAndCountsAsPlaying) {
    const int32_t handle = OpenSoundFile("tone.mp3");
    StreamSound* sound = StreamOf(handle);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->State(), StreamStopped) << "DirectShow could not render the MP3 file";
    // Each refused request has its own code, here 0x80000003 for Stop, and the refusal leaves the
    // state as it was.
    EXPECT_EQ(sound->Stop(), HRESULT(0x80000003));
    EXPECT_EQ(sound->State(), StreamStopped);
    EXPECT_TRUE(IsChannelActive(handle));
    EXPECT_FALSE(sound->IsHeld());
    EXPECT_EQ(sound->SetPan(0.5f), S_OK);
    EXPECT_EQ(sound->SetFrequency(8000), S_OK);
}

TEST_F(Mp3Sound, PauseFromStoppedThenPlayRuns) {
    const int32_t handle = OpenSoundFile("tone.mp3");
    StreamSound* sound = StreamOf(handle);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->State(), StreamStopped);
    SuspendChannel(handle);
    EXPECT_EQ(sound->State(), StreamPaused);
    EXPECT_TRUE(sound->IsHeld());
    EXPECT_FALSE(IsChannelActive(handle));
    EXPECT_EQ(sound->Pause(), HRESULT(0x80000001));  // already paused
    EXPECT_EQ(StartSound(handle), handle);
    EXPECT_EQ(sound->State(), StreamRunning);
    EXPECT_EQ(sound->Play(), HRESULT(0x80000000));  // already running
    EXPECT_TRUE(IsChannelActive(handle));
    HaltChannel(handle);
    EXPECT_EQ(sound->State(), StreamStopped);
}

TEST_F(Mp3Sound, VolumeIsSentFromTheTable) {
    const int32_t handle = OpenSoundFile("tone.mp3");
    StreamSound* sound = StreamOf(handle);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->State(), StreamStopped);
    const struct {
        float volume;
        LONG sent;
    } cases[] = {{0.5f, -301}, {2.0f, 0}, {-1.0f, -10000}, {0.25f, -602}};
    // The value sent is 1000 times log10 of the volume, so 0.5 gives -301 and 0.25 gives twice
    // that, -602. Volumes outside 0 to 1 end at the limits: 2.0 sends 0 and -1.0 sends -10000.
    for (const auto& c : cases) {
        SetSoundVolume(handle, c.volume);
        EXPECT_EQ(GraphVolume(sound), c.sent) << c.volume;
    }
    SetChannelVolume(handle, 0.5f);
    EXPECT_EQ(GraphVolume(sound), -301);
    SetSoundPan(handle, 1.0f);  // nothing to pan: reported as done, volume untouched
    SetSoundFrequency(handle, 11025);
    EXPECT_EQ(GraphVolume(sound), -301);
}

TEST_F(Mp3Sound, EndOfStreamIsNoticedAndLoopingRestartsIt) {
    const int32_t handle = OpenSoundFile("tone.mp3");  // one second
    StreamSound* sound = StreamOf(handle);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->State(), StreamStopped);
    MarkSoundLooping(handle);
    StartSound(handle);
    // The condition has to call IsChannelActive, since that call notices the end and records the
    // duration and position checked below.
    ASSERT_TRUE(WaitUntil([&] { return !IsChannelActive(handle); }, 8000));
    EXPECT_EQ(sound->State(), StreamRunning);  // the end changes no state
    // DirectShow counts in 100 ns units, so one second is 1e7; the margin accepts 0.8 to 1.2
    // seconds.
    EXPECT_NEAR(double(LastStreamDuration()), 1e7, 0.2e7);
    EXPECT_GE(LastStreamPosition(), LastStreamDuration());

    UpdateSounds();
    EXPECT_EQ(sound->State(), StreamRunning);
    // This call also measures the position anew, so it must come before the next check, which
    // would otherwise see the value from the end of the first run.
    EXPECT_TRUE(IsChannelActive(handle));
    EXPECT_LT(LastStreamPosition(), LastStreamDuration() / 2);

    // Paused near the start, the looping pass leaves it alone.
    SuspendChannel(handle);
    UpdateSounds();
    EXPECT_EQ(sound->State(), StreamPaused);
    EXPECT_FALSE(IsChannelActive(handle));
}

TEST_F(Mp3Sound, RewindStopsAndSeeksToTheStart) {
    const int32_t handle = OpenSoundFile("tone.mp3");
    StreamSound* sound = StreamOf(handle);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->State(), StreamStopped);
    EXPECT_EQ(sound->Rewind(), S_OK);  // stopped: only the seek
    EXPECT_EQ(sound->State(), StreamStopped);
    StartSound(handle);
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Called only to refresh the recorded position; its result is not needed. The wait
            // ends past 2000000 units, 0.2 seconds into the tone.
            IsChannelActive(handle);
            return LastStreamPosition() > 2000000;
        },
        5000));
    EXPECT_EQ(sound->Rewind(), S_OK);
    EXPECT_EQ(sound->State(), StreamStopped);
    EXPECT_TRUE(IsChannelActive(handle));
    EXPECT_LT(LastStreamPosition(), 2000000);
}

TEST_F(Mp3Sound, UnrenderableFilesRefuseEveryRequest) {
    std::FILE* f = std::fopen("noise.mp3", "wb");
    ASSERT_NE(f, nullptr);
    // Repeatable noise: the product wraps at 32 bits and its top byte is written, so i = 1 gives
    // 158 and i = 2 gives 60.
    for (int i = 0; i < 4000; ++i)
        std::fputc(int(uint32_t(i) * 2654435761u >> 24), f);
    std::fclose(f);
    for (const char* path : {"noise.mp3", "missing.mp3"}) {
        const int32_t handle = OpenSoundFile(path);
        StreamSound* sound = StreamOf(handle);
        ASSERT_NE(sound, nullptr) << path;
        EXPECT_EQ(sound->State(), StreamNothingLoaded) << path;
        EXPECT_EQ(sound->Play(), HRESULT(0x80000000)) << path;
        EXPECT_EQ(sound->Pause(), HRESULT(0x80000001)) << path;
        EXPECT_EQ(sound->Rewind(), HRESULT(0x80000002)) << path;
        EXPECT_EQ(sound->Stop(), HRESULT(0x80000003)) << path;
        EXPECT_EQ(sound->SetVolume(0.5f), HRESULT(0x80000004)) << path;
        // Unlike a rendered stream that was never started, one with nothing loaded does not count
        // as playing.
        EXPECT_FALSE(IsChannelActive(handle)) << path;
        EXPECT_FALSE(sound->IsHeld()) << path;
        MarkSoundLooping(handle);
        UpdateSounds();
        EXPECT_EQ(sound->State(), StreamNothingLoaded) << path;
    }
}

}  // namespace
