// The RIFF/WAVE layout of a sound file read into memory: where its "fmt " and "data" chunks are.
// Platform-free and bounded by the bytes actually present, because the bytes come from any file a
// program names (or a pack entry copied to a temporary file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/media_read_failure.h"

constexpr uint16_t kWaveFormatPcm = 1;
// The smallest "fmt " chunk that names a format (the fields up to the bits per sample).
constexpr uint32_t kWaveFormatMinimumSize = 16;
// Room for the format fields plus the size of the extra bytes that follow them.
constexpr uint32_t kWaveFormatHeaderSize = 18;

struct WaveChunks {
    size_t formatOffset = 0;
    uint32_t formatSize = 0;
    size_t dataOffset = 0;
    uint32_t dataSize = 0;  // cut to the bytes present and to whole sample blocks
};

// Finds the "fmt " chunk inside the "RIFF" form of type "WAVE", then the first "data" chunk after
// it, stepping over other chunks (odd sizes padded to even). The format chunk must be complete,
// at least kWaveFormatMinimumSize long and name at least one channel and a non-zero block size; a
// data chunk cut short by the end of the file keeps the whole blocks that are there. False when
// the bytes are not such a file.
bool FindWaveChunks(const uint8_t* bytes, size_t size, WaveChunks* chunks);

// A WAV file's format block and sample bytes, ready to describe and fill a sound buffer.
struct WaveFileData {
    // The "fmt " chunk, at least kWaveFormatHeaderSize bytes: a short chunk is padded with zeros
    // and the size of extra bytes is cut to what the chunk holds (0 for PCM), so a reader of the
    // block never goes past its end.
    std::vector<uint8_t> format;
    std::vector<uint8_t> samples;

    uint16_t FormatTag() const;
};

// Reads a whole WAV file. False when it cannot be read or is not a WAV file; then failure, when
// given, says why.
bool ReadWaveFile(const char* path, WaveFileData* wave, MediaReadFailure* failure = nullptr);
// The same from bytes already in memory.
bool ParseWaveBytes(const uint8_t* bytes, size_t size, WaveFileData* wave);
