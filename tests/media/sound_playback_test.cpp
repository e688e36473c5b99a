// WAV and Ogg sounds on a real DirectSound device (a PulseAudio null sink under Wine): the kind a
// path opens as, the buffer formats (compressed WAV converted to mono 22050 Hz 16-bit), playing
// and ending in real time, looping by the frame pass, the values sent for volume, pan and
// frequency, slot reuse, invalid handles, damaged files and the trace line each failed load leaves.
#include "media/sound_test_support.h"

#include <cstdio>
#include <vector>

#include "ardelix/sound.h"
#include "support/file_bytes.h"
#include "support/trace_capture.h"

namespace {

// The structure starts zeroed, so if GetFormat fails the zero fields miss the expected channels,
// rate and bits.
WAVEFORMATEX FormatOf(IDirectSoundBuffer* buffer) {
    WAVEFORMATEX format{};
    buffer->GetFormat(&format, sizeof format, nullptr);
    return format;
}

DWORD SizeOf(IDirectSoundBuffer* buffer) {
    DSBCAPS caps{};
    // DirectSound requires the structure's size to be filled in before GetCaps; without it the
    // call fails and the size reads as 0.
    caps.dwSize = sizeof caps;
    buffer->GetCaps(&caps);
    return caps.dwBufferBytes;
}

// Returns nothing because ASSERT_NE needs a void function; a failed open ends this helper but not
// the test that called it. With empty data the write is skipped, yet the file is still created
// with length 0.
void WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

using SoundPlayback = SoundSystemTest;

TEST_F(SoundPlayback, DeviceIsOpenWithStereoPrimaryFormat) {
    ASSERT_NE(SoundDevice(), nullptr) << "no audio device: run under scripts/wine-run --sound";
    ASSERT_NE(PrimarySoundBuffer(), nullptr);
    const WAVEFORMATEX format = FormatOf(PrimarySoundBuffer());
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_GE(ListedSoundDeviceCount(), 1u);
    EXPECT_LE(ListedSoundDeviceCount(), 10u);
    DWORD speakers = 0;
    ASSERT_EQ(SoundDevice()->GetSpeakerConfig(&speakers), DS_OK);
    // The speaker value packs the geometry into its upper bits, so the macro takes out the
    // configuration part before the comparison.
    EXPECT_EQ(DSSPEAKER_CONFIG(speakers), DWORD(DSSPEAKER_STEREO));
}

// The lower-case ending decides the kind, not the content: the same Ogg data opens as a WaveSound
// when named music.ogg.wav or SONG.OGG. FALSE lets the copies overwrite those left by an earlier
// run.
TEST_F(SoundPlayback, KindIsChosenByThePathText) {
    ASSERT_TRUE(CopyFileA("tone_stereo.ogg", "music.ogg.wav", FALSE));
    ASSERT_TRUE(CopyFileA("tone_stereo.ogg", "SONG.OGG", FALSE));
    const int32_t wavNamed = OpenSoundFile("music.ogg.wav");
    const int32_t upper = OpenSoundFile("SONG.OGG");
    const int32_t ogg = OpenSoundFile("tone_stereo.ogg");
    const int32_t mp3 = OpenSoundFile("tone.mp3");
    const int32_t wav = OpenSoundFile("tone_pcm.wav");
    EXPECT_NE(dynamic_cast<WaveSound*>(LookupSound(wavNamed)), nullptr);
    EXPECT_NE(dynamic_cast<WaveSound*>(LookupSound(upper)), nullptr);
    EXPECT_NE(dynamic_cast<OggSound*>(LookupSound(ogg)), nullptr);
    EXPECT_NE(dynamic_cast<WaveSound*>(LookupSound(wav)), nullptr);
    EXPECT_EQ(dynamic_cast<BufferSound*>(LookupSound(mp3)), nullptr);
    // The cast above is also null when there is no sound at all, so this check shows that the
    // handle does hold one, only of a kind without a DirectSound buffer.
    ASSERT_NE(LookupSound(mp3), nullptr);
    // Ogg data read as WAV does not load: a valid handle to a silent sound.
    EXPECT_EQ(BufferOf(wavNamed), nullptr);
    EXPECT_EQ(BufferOf(upper), nullptr);
    EXPECT_EQ(StartSound(upper), upper);
    EXPECT_FALSE(IsChannelActive(upper));
    EXPECT_NE(BufferOf(ogg), nullptr);
    EXPECT_NE(BufferOf(wav), nullptr);
}

// Exact sizes are rate times channels times 2 bytes times length: half a second of mono at 22050
// Hz is 22050 bytes, and one second of stereo at 44100 Hz is 176400.
TEST_F(SoundPlayback, BufferFormatsFollowTheFiles) {
    const struct {
        const char* path;
        WORD channels;
        DWORD rate;
        DWORD bytes;  // 0: not checked exactly
    } cases[] = {
        {"tone_pcm.wav", 1, 22050, 22050},  // half a second of 16-bit mono
        {"tone_ima.wav", 1, 22050, 0},      // IMA ADPCM, converted
        {"tone_msadpcm.wav", 1, 22050, 0},  // MS ADPCM, converted
        {"tone_stereo.ogg", 2, 44100, 44100 * 4},
        {"tone_mono.ogg", 1, 22050, 22050},
    };
    for (const auto& c : cases) {
        const int32_t handle = OpenSoundFile(c.path);
        IDirectSoundBuffer* buffer = BufferOf(handle);
        ASSERT_NE(buffer, nullptr) << c.path;
        const WAVEFORMATEX format = FormatOf(buffer);
        EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM) << c.path;
        EXPECT_EQ(format.nChannels, c.channels) << c.path;
        EXPECT_EQ(format.nSamplesPerSec, c.rate) << c.path;
        EXPECT_EQ(format.wBitsPerSample, 16) << c.path;
        if (c.bytes) {
            EXPECT_EQ(SizeOf(buffer), c.bytes) << c.path;
        } else {  // about half a second once decoded
            // ADPCM is coded in whole blocks, so the decoded length need not match the tone
            // exactly. The margin of 1200 bytes is 600 samples, about 27 ms at 22050 Hz.
            EXPECT_NEAR(double(SizeOf(buffer)), 22050.0, 1200.0) << c.path;
        }
    }
    // Handles count up from 1 in the order of opening, so 4 is the fourth row of the table,
    // tone_stereo.ogg. Reordering the rows means changing this number.
    auto* ogg = dynamic_cast<OggSound*>(LookupSound(4));
    ASSERT_NE(ogg, nullptr);
    EXPECT_TRUE(ogg->loaded);
    EXPECT_EQ(ogg->byteLength, 44100u * 4);
}

TEST_F(SoundPlayback, PlaysForItsLengthThenEnds) {
    const int32_t handle = OpenSoundFile("short_pcm.wav");  // 0.25 s
    ASSERT_NE(BufferOf(handle), nullptr);
    // A buffer sound is inactive until it is started, unlike an MP3 stream, which counts as
    // playing from the moment it is loaded.
    EXPECT_FALSE(IsChannelActive(handle));
    EXPECT_EQ(StartSound(handle), handle);
    EXPECT_TRUE(IsChannelActive(handle));
    EXPECT_TRUE(WaitUntil([&] { return !IsChannelActive(handle); }, 5000));
    EXPECT_FALSE(LookupSound(handle)->IsHeld());  // ended by itself, not by the user
}

TEST_F(SoundPlayback, PauseKeepsThePositionAndStopRewinds) {
    const int32_t handle = OpenSoundFile("tone_stereo.ogg");
    IDirectSoundBuffer* buffer = BufferOf(handle);
    ASSERT_NE(buffer, nullptr);
    StartSound(handle);
    DWORD position = 0;
    // The play cursor must have left 0 before the pause; otherwise the check below could not tell
    // a kept position from one that never moved.
    ASSERT_TRUE(WaitUntil(
        [&] { return SUCCEEDED(buffer->GetCurrentPosition(&position, nullptr)) && position > 0; },
        3000));
    SuspendChannel(handle);
    EXPECT_FALSE(IsChannelActive(handle));
    EXPECT_TRUE(LookupSound(handle)->IsHeld());
    buffer->GetCurrentPosition(&position, nullptr);
    EXPECT_GT(position, 0u);
    ContinueChannel(handle);
    EXPECT_TRUE(IsChannelActive(handle));
    EXPECT_FALSE(LookupSound(handle)->IsHeld());
    HaltChannel(handle);
    EXPECT_FALSE(IsChannelActive(handle));
    buffer->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, 0u);
    // Stopping holds the sound just as pausing does; the difference is the position, which is back
    // at 0.
    EXPECT_TRUE(LookupSound(handle)->IsHeld());
}

TEST_F(SoundPlayback, LoopingSoundIsRestartedByTheFramePassUnlessSuspended) {
    const int32_t handle = OpenSoundFile("short_pcm.wav");
    ASSERT_NE(BufferOf(handle), nullptr);
    MarkSoundLooping(handle);
    UpdateSounds();  // marked but never started: it waits for StartSound
    EXPECT_FALSE(IsChannelActive(handle));

    StartSound(handle);
    ASSERT_TRUE(WaitUntil([&] { return !IsChannelActive(handle); }, 5000));
    // The sound ran out by itself and so is not held, which is what lets the pass start it again.
    UpdateSounds();
    EXPECT_TRUE(IsChannelActive(handle));

    SuspendChannel(handle);
    UpdateSounds();
    EXPECT_FALSE(IsChannelActive(handle));
    ContinueChannel(handle);
    ASSERT_TRUE(WaitUntil([&] { return !IsChannelActive(handle); }, 5000));
    // The sound has already ended when it is halted, and the halt must still count: without it the
    // next pass would restart the sound, as it did above.
    HaltChannel(handle);
    UpdateSounds();
    EXPECT_FALSE(IsChannelActive(handle));
}

TEST_F(SoundPlayback, LoopingOggSoundLoopsInsideDirectSound) {
    const int32_t handle = OpenSoundFile("tone_mono.ogg");  // 0.5 s
    IDirectSoundBuffer* buffer = BufferOf(handle);
    ASSERT_NE(buffer, nullptr);
    // DirectSound takes looping as a flag of the Play call, so the mark is set before the start.
    // The status bit then shows that the buffer repeats by itself, with no need of UpdateSounds.
    MarkSoundLooping(handle);
    StartSound(handle);
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_NE(status & DSBSTATUS_LOOPING, 0u);
    Sleep(900);  // past its length, without any frame pass
    EXPECT_TRUE(IsChannelActive(handle));
}

TEST_F(SoundPlayback, VolumePanAndFrequencyAreSentAsDirectSoundValues) {
    for (const char* path : {"tone_pcm.wav", "tone_stereo.ogg", "tone_ima.wav"}) {
        const int32_t handle = OpenSoundFile(path);
        IDirectSoundBuffer* buffer = BufferOf(handle);
        ASSERT_NE(buffer, nullptr) << path;
        const struct {
            float volume;
            LONG sent;
        } volumes[] = {{0.5f, -301}, {2.0f, 0}, {-1.0f, -10000}, {0.999f, -7}};
        // Volumes follow 1000 times log10, so 0.5 sends -301, but in coarse steps: the formula
        // gives about -0.4 for 0.999, while -7 is sent. The start value 1 is outside DirectSound's
        // volume range, so a failed read is noticed.
        for (const auto& v : volumes) {
            SetSoundVolume(handle, v.volume);
            LONG sent = 1;
            buffer->GetVolume(&sent);
            EXPECT_EQ(sent, v.sent) << path << " volume " << v.volume;
        }
        SetChannelVolume(handle, 0.5f);
        LONG volume = 0;
        buffer->GetVolume(&volume);
        EXPECT_EQ(volume, -301);

        const struct {
            float pan;
            LONG sent;
        } pans[] = {{0.25f, -2500}, {1.0f, -10000}, {-5.0f, 10000}};
        // The sign is turned round: the value sent is -10000 times the pan, so 0.25 sends -2500
        // and 1.0 sends -10000, DirectSound's full left. A pan of -5.0 is limited to -1.0 first
        // and sends 10000.
        for (const auto& p : pans) {
            SetSoundPan(handle, p.pan);
            LONG sent = 1;
            buffer->GetPan(&sent);
            EXPECT_EQ(sent, p.sent) << path << " pan " << p.pan;
        }
        SetChannelPan(handle, -0.5f);
        LONG pan = 0;
        buffer->GetPan(&pan);
        EXPECT_EQ(pan, 5000);

        // Taken from the buffer's format, which keeps the rate the buffer was created with
        // whatever frequency is set later. A frequency of 0 asks for that rate again, 44100 for
        // the stereo Ogg and 22050 for the two WAV files.
        const DWORD ownRate = FormatOf(buffer).nSamplesPerSec;
        SetSoundFrequency(handle, 11025);
        DWORD rate = 0;
        buffer->GetFrequency(&rate);
        EXPECT_EQ(rate, 11025u) << path;
        SetChannelFrequency(handle, 0);
        buffer->GetFrequency(&rate);
        EXPECT_EQ(rate, ownRate) << path;
    }
}

TEST_F(SoundPlayback, ReleasedSlotsAreReused) {
    const int32_t a = OpenSoundFile("tone_pcm.wav");
    const int32_t b = OpenSoundFile("tone_pcm.wav");
    const int32_t c = OpenSoundFile("tone_pcm.wav");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    ReleaseSound(2);
    EXPECT_EQ(LookupSound(2), nullptr);
    // The freed slot is filled before a new one is added, even by a sound of another kind, so an
    // old handle 2 now names this Ogg sound. With no gap left, the next open gets 4.
    EXPECT_EQ(OpenSoundFile("tone_stereo.ogg"), 2);
    EXPECT_NE(dynamic_cast<OggSound*>(LookupSound(2)), nullptr);
    EXPECT_EQ(OpenSoundFile("tone_pcm.wav"), 4);
    EXPECT_EQ(SoundSlotCount(), 4);
}

TEST_F(SoundPlayback, InvalidHandlesDoNothing) {
    const int32_t live = OpenSoundFile("tone_pcm.wav");
    const int32_t released = OpenSoundFile("tone_pcm.wav");
    ReleaseSound(released);
    // Covers zero, a negative number, a slot already released, one past the slots in use, and both
    // ends of the 32-bit range, where arithmetic on the handle could overflow.
    for (int32_t handle : {0, -1, released, 99, int32_t(0x7FFFFFFF), int32_t(0x80000000)}) {
        EXPECT_EQ(StartSound(handle), 0) << handle;
        EXPECT_FALSE(IsChannelActive(handle)) << handle;
        MarkSoundLooping(handle);
        SetSoundFrequency(handle, 8000);
        SetSoundVolume(handle, 0.5f);
        SetSoundPan(handle, 0.5f);
        HaltChannel(handle);
        SuspendChannel(handle);
        ContinueChannel(handle);
        SetChannelFrequency(handle, 8000);
        SetChannelVolume(handle, 0.5f);
        SetChannelPan(handle, 0.5f);
        ReleaseSound(handle);
    }
    // A released slot still counts, so two opens and one release leave 2. Releasing the same
    // handle again in the loop changes nothing.
    EXPECT_EQ(SoundSlotCount(), 2);
    EXPECT_NE(LookupSound(live), nullptr);
    EXPECT_FALSE(IsChannelActive(live));  // nothing reached the live sound
}

TEST_F(SoundPlayback, DamagedAndMissingFilesGiveSilentHandles) {
    const std::vector<uint8_t> wav = ReadWholeFile("tone_pcm.wav");
    ASSERT_GT(wav.size(), 100u);
    // Thirty bytes end inside the format fields, before the data chunk's header at byte 36.
    WriteBytes("cut_header.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + 30));
    std::vector<uint8_t> forged = wav;
    forged[40] = forged[41] = forged[42] = forged[43] = 0xFF;  // data size beyond the file
    WriteBytes("forged.wav", forged);
    std::vector<uint8_t> noise(3000);
    // Repeatable noise made from bits 13 to 20 of the product, so i = 0 gives 0 and i = 1 gives
    // 187.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 2654435761u >> 13);
    WriteBytes("noise.ogg", noise);
    WriteBytes("empty.wav", {});

    for (const char* path : {"cut_header.wav", "noise.ogg", "empty.wav", "missing.wav",
                             "missing.ogg", "noise.wav", ""}) {
        const int32_t handle = OpenSoundFile(path);
        ASSERT_NE(handle, 0) << path;
        EXPECT_EQ(BufferOf(handle), nullptr) << path;
        // StartSound returns the handle whenever it names a sound, even one with nothing to play,
        // so the result does not show that anything is heard.
        EXPECT_EQ(StartSound(handle), handle) << path;
        EXPECT_FALSE(IsChannelActive(handle)) << path;
        EXPECT_EQ(LookupSound(handle)->SetVolume(0.5f), E_FAIL) << path;
        MarkSoundLooping(handle);
    }
    // Every silent sound above was marked looping, so this pass meets sounds that have no buffer
    // to restart.
    UpdateSounds();
    // A data chunk claiming more than the file holds plays what is there.
    const int32_t handle = OpenSoundFile("forged.wav");
    ASSERT_NE(BufferOf(handle), nullptr);
    // The claimed size of 0xFFFFFFFF is cut to the bytes present, giving the same 22050 as the
    // undamaged file.
    EXPECT_EQ(SizeOf(BufferOf(handle)), 22050u);
}

// A WAV whose format no installed codec converts: a tag nobody registered, over PCM-like bytes.
std::vector<uint8_t> UnknownCodecWav() {
    std::vector<uint8_t> wav = ReadWholeFile("tone_pcm.wav");
    // Bytes 20 and 21 hold the format tag, which becomes 0x7777. The rest of the header stays
    // valid, so loading gets as far as asking for a codec. The size check keeps a short or unread
    // file from being indexed past its end.
    if (wav.size() > 22) wav[20] = 0x77, wav[21] = 0x77;
    return wav;
}

TEST_F(SoundPlayback, EveryFailedLoadLeavesOneTraceLineNamingTheCallAndTheFile) {
    const std::vector<uint8_t> wav = ReadWholeFile("tone_pcm.wav");
    ASSERT_GT(wav.size(), 100u);
    WriteBytes("cut_header.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + 30));
    WriteBytes("not_vorbis.ogg", wav);
    WriteBytes("unknown_codec.wav", UnknownCodecWav());
    // Capturing begins before the restart, so a line left while the device opens would be caught
    // too.
    TraceCapture trace;
    StopSoundSystem();
    StartSoundSystem();
    // The message after the check is evaluated only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(trace.Lines().empty())
        << "a working device opens without a line: " << trace.Lines().front();
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"missing.wav", "fopen failed ERROR_FILE_NOT_FOUND"},
        {"cut_header.wav", "not a WAV file"},
        {"not_vorbis.ogg", "ov_open failed OV_ENOTVORBIS"},
        {"unknown_codec.wav", "acmStreamOpen failed ACMERR_NOTPOSSIBLE"},
        {"missing.mp3", "RenderFile failed"},
    };
    for (const auto& c : cases) {
        // Cleared for each file, so the single line counted below belongs to this open alone.
        trace.ClearLines();
        ASSERT_NE(OpenSoundFile(c.path), 0) << c.path;
        const std::vector<std::string> lines = trace.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.path;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(lines[0].rfind("ardelix: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(std::string(" in OpenSoundFile(\"") + c.path + "\")"),
                  std::string::npos)
            << lines[0];
    }
    trace.ClearLines();
    // This file needs its ADPCM converted, so it shows that a conversion that succeeds leaves no
    // line either.
    const int32_t good = OpenSoundFile("tone_ima.wav");
    ASSERT_NE(BufferOf(good), nullptr);
    StartSound(good);
    SetSoundVolume(good, 0.5f);
    EXPECT_TRUE(trace.Lines().empty()) << "a good file and its requests leave no line";
}

// Uses plain TEST, without the fixture, so no sound system is running. Opening then gives 0,
// whereas with a running system even a missing file gets a handle, and stopping what was not
// started is allowed.
TEST(SoundWithoutSystem, OpeningGivesZeroAndNothingCrashes) {
    EXPECT_EQ(OpenSoundFile("tone_pcm.wav"), 0);
    EXPECT_EQ(StartSound(1), 0);
    EXPECT_FALSE(IsChannelActive(1));
    UpdateSounds();
    StopSoundSystem();
    EXPECT_EQ(SoundSlotCount(), 0);
}

}  // namespace
