// The sound system's rows in the lifecycle table: entering a display mode opens the device and the
// registry, every pumped frame restarts ended looping sounds, and ShutdownDevices deletes every
// sound and the device, so handles from before are invalid and opening needs a new display mode.
#include <gtest/gtest.h>
#include <windows.h>

#include "ardelix/graphics.h"
#include "ardelix/shell.h"
#include "ardelix/sound.h"
#include "media/mp3_sound.h"
#include "media/sound_system.h"
#include "support/display_mode_fixture.h"

namespace {

constexpr TestDisplayMode kMode = {320, 240, DisplayKind::TwoD};

TEST(SoundLifecycle, DisplayModeFramesAndShutdownDriveTheSoundSystem) {
    EXPECT_EQ(OpenSoundFile("short_pcm.wav"), 0);  // no display mode yet
    ASSERT_TRUE(EnterTestDisplayMode(kMode));
    ASSERT_NE(SoundDevice(), nullptr) << "no audio device: run under scripts/wine-run --sound";

    const int32_t looping = OpenSoundFile("short_pcm.wav");  // 0.25 s
    ASSERT_EQ(looping, 1);
    MarkSoundLooping(looping);
    StartSound(looping);
    // Pumped for a second, four times the sound's length: a WAV sound plays once per start, so it
    // is heard through most frames only when the frame pass restarts it.
    int frames = 0;
    int activeFrames = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 1000 && PumpFrame()) {
        ++frames;
        activeFrames += IsChannelActive(looping) ? 1 : 0;
        Sleep(5);
    }
    ASSERT_GT(frames, 20);
    EXPECT_GT(activeFrames, frames * 8 / 10) << activeFrames << " of " << frames;

    // The display mode's COM is there for DirectShow: the stream renders.
    auto* stream = dynamic_cast<StreamSound*>(LookupSound(OpenSoundFile("tone.mp3")));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->State(), StreamStopped);

    ShutdownDevices();
    EXPECT_EQ(SoundDevice(), nullptr);
    EXPECT_EQ(SoundSlotCount(), 0);
    EXPECT_FALSE(IsChannelActive(looping));
    EXPECT_EQ(OpenSoundFile("short_pcm.wav"), 0);

    ASSERT_TRUE(EnterTestDisplayMode(kMode));  // a new mode: a new registry and device
    EXPECT_NE(SoundDevice(), nullptr);
    EXPECT_EQ(OpenSoundFile("short_pcm.wav"), 1);
    ShutdownDevices();
}

}  // namespace
