// The RIFF chunk walk for WAV files. Every offset is checked against the end of the form before it
// is read and sizes are added in 64 bits, so forged chunk sizes can only end the walk early.
#include "media/wav_chunks.h"

#include <cstdio>
#include <cstring>

#include "media/sound_limits.h"

namespace {

// A file whose samples fill the largest sound buffer, with 4 KiB for the chunks around them; a
// larger file could not become one sound anyway, so it is not read at all.
constexpr long kLargestWaveFileBytes = long{kLargestSoundBufferBytes} + 1 + 4096;

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void WriteU16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

bool IsTag(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

}  // namespace

bool FindWaveChunks(const uint8_t* bytes, size_t size, WaveChunks* chunks) {
    if (bytes == nullptr || size < 12 || !IsTag(bytes, "RIFF") || !IsTag(bytes + 8, "WAVE")) {
        return false;
    }
    const uint64_t formEnd = 8 + uint64_t(ReadU32(bytes + 4));
    const uint64_t end = formEnd < size ? formEnd : size;
    bool haveFormat = false;
    uint16_t blockAlign = 0;
    for (uint64_t at = 12; at + 8 <= end;) {
        const uint8_t* header = bytes + at;
        const uint64_t length = ReadU32(header + 4);
        const uint64_t body = at + 8;
        if (!haveFormat && IsTag(header, "fmt ")) {
            if (length < kWaveFormatMinimumSize || body + length > end) return false;
            const uint8_t* format = bytes + body;
            blockAlign = ReadU16(format + 12);
            if (ReadU16(format + 2) == 0 || blockAlign == 0) return false;
            chunks->formatOffset = size_t(body);
            chunks->formatSize = uint32_t(length);
            haveFormat = true;
        } else if (haveFormat && IsTag(header, "data")) {
            const uint64_t present = end - body < length ? end - body : length;
            chunks->dataOffset = size_t(body);
            chunks->dataSize = uint32_t(present - present % blockAlign);
            return true;
        }
        at = body + length + (length & 1);
    }
    return false;
}

uint16_t WaveFileData::FormatTag() const {
    return format.size() >= 2 ? ReadU16(format.data()) : 0;
}

bool ParseWaveBytes(const uint8_t* bytes, size_t size, WaveFileData* wave) {
    WaveChunks chunks;
    if (!FindWaveChunks(bytes, size, &chunks)) return false;
    const uint8_t* format = bytes + chunks.formatOffset;
    const uint32_t blockSize =
        chunks.formatSize > kWaveFormatHeaderSize ? chunks.formatSize : kWaveFormatHeaderSize;
    wave->format.assign(blockSize, 0);
    std::memcpy(wave->format.data(), format, chunks.formatSize);
    // The extra-byte count tells a codec how much follows the header: never more than is there.
    uint16_t extra = 0;
    if (ReadU16(format) != kWaveFormatPcm && chunks.formatSize >= kWaveFormatHeaderSize) {
        const uint32_t room = chunks.formatSize - kWaveFormatHeaderSize;
        extra = ReadU16(format + 16);
        if (extra > room) extra = uint16_t(room);
    }
    WriteU16(wave->format.data() + 16, extra);
    wave->samples.assign(bytes + chunks.dataOffset, bytes + chunks.dataOffset + chunks.dataSize);
    return true;
}

bool ReadWaveFile(const char* path, WaveFileData* wave, MediaReadFailure* failure) {
    MediaReadFailure why;
    if (path == nullptr) {
        why.what = "no file name";
    } else if (std::FILE* file = std::fopen(path, "rb")) {
        std::vector<uint8_t> bytes;
        long size = -1;
        if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
        if (size < 0) {
            why.call = "ftell";
        } else if (size > kLargestWaveFileBytes) {
            why.what = "larger than a sound buffer can hold";
        } else if (std::fseek(file, 0, SEEK_SET) != 0) {
            why.call = "fseek";
        } else {
            bytes.resize(size_t(size));
            if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) why.call = "fread";
        }
        std::fclose(file);
        if (!why.call && !why.what) {
            if (ParseWaveBytes(bytes.data(), bytes.size(), wave)) return true;
            why.what = "not a WAV file: no complete \"fmt \" chunk with a \"data\" chunk after it";
        }
    } else {
        why.call = "fopen";
    }
    if (failure) *failure = why;
    return false;
}
