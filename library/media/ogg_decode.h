// Decoding a whole Ogg Vorbis file to 16-bit little-endian PCM with vorbisfile. Platform-free so
// the decoder and its handling of damaged files run natively under the sanitizers too.
#pragma once

#include <cstdint>
#include <vector>

#include "media/media_read_failure.h"

struct PcmSamples {
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    std::vector<uint8_t> bytes;  // interleaved signed 16-bit samples
};

// Decodes the stream until its end, a decoding error or the length the stream declares (at most
// kLargestSoundBufferBytes, what one sound buffer can hold). False when the file cannot be opened
// or is not Ogg Vorbis; then failure, when given, says why.
bool DecodeOggFile(const char* path, PcmSamples* pcm, MediaReadFailure* failure = nullptr);
