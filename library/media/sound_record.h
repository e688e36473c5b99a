// The sound objects behind sound handles: the shared interface of the three kinds and the two
// kinds that hold their samples in one DirectSound buffer (WAV and Ogg Vorbis). The MP3 kind is in
// mp3_sound.h.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <cstdint>

#include "ardelix/strings.h"
#include "core/com_owner.h"

class Sound {
public:
    // Erases fileToErase, after the kind's own objects (an MP3 graph holding it open) are gone.
    virtual ~Sound();
    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Reads the file and makes the sound ready; on failure the sound stays silent and the failure
    // trace says why.
    virtual HRESULT Load(const EngineString& path) = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Rewind() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetVolume(float loudness) = 0;
    virtual HRESULT SetFrequency(int32_t samplesPerSecond) = 0;
    virtual HRESULT SetPan(float position) = 0;
    virtual bool IsPlaying() = 0;
    // Whether the user paused or stopped it (so the looping pass leaves it alone).
    virtual bool IsHeld() const = 0;

    bool looping = false;
    // The file the sound was opened from, the subject of its trace lines.
    EngineString path;
    // A temporary file the sound reads from for as long as it lives; empty for a program's file.
    EngineString fileToErase;
};

// A sound decoded whole into one DirectSound buffer with volume, pan and frequency control.
class BufferSound : public Sound {
public:
    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT Rewind() override;
    HRESULT Stop() override;
    HRESULT SetVolume(float loudness) override;
    HRESULT SetFrequency(int32_t samplesPerSecond) override;
    HRESULT SetPan(float position) override;
    bool IsPlaying() override;
    bool IsHeld() const override { return held; }

    IDirectSoundBuffer* Buffer() const { return buffer.Get(); }

protected:
    // The flags Play passes to DirectSound.
    virtual DWORD PlayFlags() const = 0;
    // Creates the buffer for format and copies size bytes of samples into it.
    HRESULT CreateBuffer(const WAVEFORMATEX& format, const uint8_t* samples, uint32_t size);
    // Traces a failed buffer call as made by function; returns result.
    HRESULT Traced(HRESULT result, const char* call, const char* function) const;

    ComOwner<IDirectSoundBuffer> buffer;
    // Set until the first Play: a sound marked for looping waits for StartSound instead of
    // starting by itself at the next frame.
    bool held = true;
};

// WAV files: PCM as stored, anything else converted to kConvertedWaveFormat through the Audio
// Compression Manager. Plays once per Play; looping is done by the frame pass.
class WaveSound : public BufferSound {
public:
    HRESULT Load(const EngineString& path) override;

protected:
    DWORD PlayFlags() const override { return 0; }
};

// Ogg Vorbis files, decoded to 16-bit PCM. A looping Ogg sound loops inside DirectSound, without
// the gap of the frame pass.
class OggSound : public BufferSound {
public:
    HRESULT Load(const EngineString& path) override;

    bool loaded = false;
    uint32_t byteLength = 0;

protected:
    DWORD PlayFlags() const override { return looping ? DSBPLAY_LOOPING : 0; }
};

// The fixed PCM format compressed WAV data is converted to: mono, 22050 Hz, 16 bits.
extern const WAVEFORMATEX kConvertedWaveFormat;
