// Loading WAV sounds: the file's chunks are found by the library's own walk (wav_chunks.cpp) and
// compressed data is converted by the Audio Compression Manager in one step to the fixed PCM
// format, so every codec the system has installed plays without the library knowing it.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <vector>

#include "media/sound_record.h"
#include "media/wav_chunks.h"

const WAVEFORMATEX kConvertedWaveFormat = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};

namespace {

// Converts the samples to kConvertedWaveFormat; false when no installed codec can do it in one
// step (a conversion that would also have to resample, for one).
bool ConvertToPcm(const std::vector<uint8_t>& format, const std::vector<uint8_t>& samples,
                  std::vector<uint8_t>* converted) {
    HACMSTREAM stream = nullptr;
    auto* source = reinterpret_cast<WAVEFORMATEX*>(const_cast<uint8_t*>(format.data()));
    WAVEFORMATEX target = kConvertedWaveFormat;
    if (acmStreamOpen(&stream, nullptr, source, &target, nullptr, 0, 0, 0) != 0) return false;
    DWORD targetSize = 0;
    bool ok =
        acmStreamSize(stream, DWORD(samples.size()), &targetSize, ACM_STREAMSIZEF_SOURCE) == 0 &&
        targetSize > 0;
    if (ok) {
        converted->assign(targetSize, 0);
        ACMSTREAMHEADER header{};
        header.cbStruct = sizeof header;
        header.pbSrc = const_cast<uint8_t*>(samples.data());
        header.cbSrcLength = DWORD(samples.size());
        header.pbDst = converted->data();
        header.cbDstLength = targetSize;
        ok = acmStreamPrepareHeader(stream, &header, 0) == 0;
        if (ok) {
            ok = acmStreamConvert(stream, &header, 0) == 0;
            acmStreamUnprepareHeader(stream, &header, 0);
            converted->resize(ok ? header.cbDstLengthUsed : 0);
        }
    }
    acmStreamClose(stream, 0);
    return ok && !converted->empty();
}

}  // namespace

HRESULT WaveSound::Load(const EngineString& path) {
    buffer.Reset();
    WaveFileData wave;
    if (!ReadWaveFile(path.c_str(), &wave)) return E_FAIL;
    const auto* format = reinterpret_cast<const WAVEFORMATEX*>(wave.format.data());
    if (wave.FormatTag() == WAVE_FORMAT_PCM) {
        return CreateBuffer(*format, wave.samples.data(), uint32_t(wave.samples.size()));
    }
    std::vector<uint8_t> converted;
    if (!ConvertToPcm(wave.format, wave.samples, &converted)) return E_FAIL;
    return CreateBuffer(kConvertedWaveFormat, converted.data(), uint32_t(converted.size()));
}
