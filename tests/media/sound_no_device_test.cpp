// A machine without audio: the test runs with PulseAudio pointed at nothing, so DirectSoundCreate
// fails. The library must still work: sounds open as valid, silent handles, slots are reused, and
// every request, the looping pass and shutdown are harmless; the device that did not open says so
// once in the failure trace.
#include "media/sound_test_support.h"

#include "ardelix/sound.h"
#include "support/trace_capture.h"

namespace {

using SoundWithoutDevice = SoundSystemTest;

TEST_F(SoundWithoutDevice, SoundsOpenAsSilentHandles) {
    ASSERT_EQ(SoundDevice(), nullptr) << "this suite must run without an audio server";
    EXPECT_EQ(PrimarySoundBuffer(), nullptr);
    const char* paths[] = {"tone_pcm.wav", "tone_ima.wav", "tone_stereo.ogg", "tone.mp3"};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t handle = OpenSoundFile(paths[i]);
        ASSERT_EQ(handle, i + 1) << paths[i];
        ASSERT_NE(LookupSound(handle), nullptr);
        EXPECT_EQ(StartSound(handle), handle) << paths[i];
        MarkSoundLooping(handle);
        SetSoundVolume(handle, 0.5f);
        SetSoundPan(handle, -0.5f);
        SetSoundFrequency(handle, 11025);
        SuspendChannel(handle);
        ContinueChannel(handle);
    }
    for (int32_t handle = 1; handle <= 3; ++handle) {
        EXPECT_EQ(BufferOf(handle), nullptr);
        EXPECT_FALSE(IsChannelActive(handle));
        EXPECT_EQ(LookupSound(handle)->Play(), E_FAIL);
        EXPECT_EQ(LookupSound(handle)->SetVolume(1.0f), E_FAIL);
    }
    EXPECT_FALSE(dynamic_cast<OggSound*>(LookupSound(3))->loaded);
    UpdateSounds();
    HaltChannel(4);
    ReleaseSound(2);
    EXPECT_EQ(OpenSoundFile("tone_mono.ogg"), 2);
    EXPECT_EQ(OpenSoundFile("short_pcm.wav"), 5);
}

TEST_F(SoundWithoutDevice, TheDeviceThatDoesNotOpenLeavesOneLine) {
    TraceCapture trace;
    StopSoundSystem();
    StartSoundSystem();
    ASSERT_EQ(SoundDevice(), nullptr);
    const std::vector<std::string> lines = trace.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ardelix: DirectSoundCreate failed ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" in StartSoundSystem()"), std::string::npos) << lines[0];
    // Sounds decoded into buffers stay silent without a line of their own.
    trace.ClearLines();
    const int32_t handle = OpenSoundFile("tone_pcm.wav");
    StartSound(handle);
    SetSoundVolume(handle, 0.5f);
    EXPECT_TRUE(trace.Lines().empty()) << trace.Lines().front();
}

}  // namespace
