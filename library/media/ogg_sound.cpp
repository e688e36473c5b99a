// Loading Ogg Vorbis sounds: the whole stream is decoded at load time (ogg_decode.cpp) into one
// buffer with the same volume, pan and frequency control as a WAV sound.
#include "media/media_trace.h"
#include "media/ogg_decode.h"
#include "media/sound_record.h"

HRESULT OggSound::Load(const EngineString& newPath) {
    buffer.Reset();
    path = newPath;
    loaded = false;
    byteLength = 0;
    PcmSamples pcm;
    MediaReadFailure failure;
    if (!DecodeOggFile(path.c_str(), &pcm, &failure)) {
        TraceReadFailure(failure, "OpenSoundFile", path.c_str());
        return E_FAIL;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = pcm.channels;
    format.nSamplesPerSec = pcm.samplesPerSecond;
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(pcm.channels * 2);
    format.nAvgBytesPerSec = pcm.samplesPerSecond * format.nBlockAlign;
    const uint32_t size = uint32_t(pcm.bytes.size());
    const HRESULT result = CreateBuffer(format, pcm.bytes.data(), size);
    if (FAILED(result)) return result;
    byteLength = size;
    loaded = true;
    return S_OK;
}
