// Loading WAV sounds: the file's chunks are found by the library's own walk (wav_chunks.cpp) and
// compressed data is converted by the Audio Compression Manager in one step to the fixed PCM
// format, so every codec the system has installed plays without the library knowing it.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <vector>

#include "core/failure_trace.h"
#include "media/media_trace.h"
#include "media/sound_record.h"
#include "media/wav_chunks.h"

const WAVEFORMATEX kConvertedWaveFormat = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};

namespace {

constexpr const char* kTraceFunction = "OpenSoundFile";

// The Audio Compression Manager's results are MMRESULT numbers, outside the COM codes the trace
// names; the ones its stream calls return are named here.
const char* AcmResultText(MMRESULT result) {
    switch (result) {
        case MMSYSERR_INVALHANDLE:
            return "MMSYSERR_INVALHANDLE (5, invalid handle)";
        case MMSYSERR_NOMEM:
            return "MMSYSERR_NOMEM (7, out of memory)";
        case MMSYSERR_INVALFLAG:
            return "MMSYSERR_INVALFLAG (10, invalid flag)";
        case MMSYSERR_INVALPARAM:
            return "MMSYSERR_INVALPARAM (11, invalid parameter)";
        case ACMERR_NOTPOSSIBLE:
            return "ACMERR_NOTPOSSIBLE (512, no installed codec converts this in one step)";
        case ACMERR_BUSY:
            return "ACMERR_BUSY (513, the stream is busy)";
        case ACMERR_UNPREPARED:
            return "ACMERR_UNPREPARED (514, header not prepared)";
    }
    return nullptr;
}

bool AcmSucceeded(MMRESULT result, const char* call, const EngineString& path) {
    if (result == 0) return true;
    if (const char* text = AcmResultText(result)) {
        TraceCodecFailure(call, text, kTraceFunction, path.c_str());
    } else {
        TraceFailedCall(call, static_cast<int32_t>(result), kTraceFunction, path.c_str());
    }
    return false;
}

// Converts the samples to kConvertedWaveFormat; false when no installed codec can do it in one
// step (a conversion that would also have to resample, for one).
bool ConvertToPcm(const std::vector<uint8_t>& format, const std::vector<uint8_t>& samples,
                  std::vector<uint8_t>* converted, const EngineString& path) {
    HACMSTREAM stream = nullptr;
    auto* source = reinterpret_cast<WAVEFORMATEX*>(const_cast<uint8_t*>(format.data()));
    WAVEFORMATEX target = kConvertedWaveFormat;
    if (!AcmSucceeded(acmStreamOpen(&stream, nullptr, source, &target, nullptr, 0, 0, 0),
                      "acmStreamOpen", path))
        return false;
    DWORD targetSize = 0;
    bool ok = AcmSucceeded(
        acmStreamSize(stream, DWORD(samples.size()), &targetSize, ACM_STREAMSIZEF_SOURCE),
        "acmStreamSize", path);
    if (ok && targetSize == 0) {
        TraceFailure("acmStreamSize gave no room for the converted samples", kTraceFunction,
                     path.c_str());
        ok = false;
    }
    if (ok) {
        converted->assign(targetSize, 0);
        ACMSTREAMHEADER header{};
        header.cbStruct = sizeof header;
        header.pbSrc = const_cast<uint8_t*>(samples.data());
        header.cbSrcLength = DWORD(samples.size());
        header.pbDst = converted->data();
        header.cbDstLength = targetSize;
        ok = AcmSucceeded(acmStreamPrepareHeader(stream, &header, 0), "acmStreamPrepareHeader",
                          path);
        if (ok) {
            ok = AcmSucceeded(acmStreamConvert(stream, &header, 0), "acmStreamConvert", path);
            acmStreamUnprepareHeader(stream, &header, 0);
            converted->resize(ok ? header.cbDstLengthUsed : 0);
            if (ok && converted->empty()) {
                TraceFailure("acmStreamConvert converted nothing", kTraceFunction, path.c_str());
            }
        }
    }
    acmStreamClose(stream, 0);
    return ok && !converted->empty();
}

}  // namespace

HRESULT WaveSound::Load(const EngineString& newPath) {
    buffer.Reset();
    path = newPath;
    WaveFileData wave;
    MediaReadFailure failure;
    if (!ReadWaveFile(path.c_str(), &wave, &failure)) {
        TraceReadFailure(failure, kTraceFunction, path.c_str());
        return E_FAIL;
    }
    const auto* format = reinterpret_cast<const WAVEFORMATEX*>(wave.format.data());
    if (wave.FormatTag() == WAVE_FORMAT_PCM) {
        return CreateBuffer(*format, wave.samples.data(), uint32_t(wave.samples.size()));
    }
    std::vector<uint8_t> converted;
    if (!ConvertToPcm(wave.format, wave.samples, &converted, path)) return E_FAIL;
    return CreateBuffer(kConvertedWaveFormat, converted.data(), uint32_t(converted.size()));
}
