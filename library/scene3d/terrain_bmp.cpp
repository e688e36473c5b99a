// Terrain map pixels from BMP files and file images in memory (see terrain_bmp.h). Files are read
// only as far as the map needs, and every copy is cut to what the image holds.
#include "scene3d/terrain_bmp.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/failure_trace.h"
#include "core/file_errors.h"

namespace {

// The file header (14 bytes) and the info header (40 bytes) of a 24-bit BMP without a palette,
// whose pixels start right after them.
constexpr size_t kBmpHeaderBytes = 54;

// The byte count a width x height pixel block takes, or 0 when the sizes are not positive.
size_t PixelBytes(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
}

}  // namespace

std::vector<uint8_t> ReadBmpFile(const char* fileName, int32_t width, int32_t height,
                                 const char* function) {
    std::vector<uint8_t> bytes;
    if (!fileName) return bytes;
    FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        const std::string why = std::string("fopen failed: ") + std::strerror(errno);
        TraceFailure(why.c_str(), function, fileName);
        return bytes;
    }
    const size_t limit = kBmpHeaderBytes + PixelBytes(width, height);
    bytes.resize(limit);
    bytes.resize(std::fread(bytes.data(), 1, limit, file));
    TraceFileError(file, "fread", function, fileName);  // then read as a short file
    std::fclose(file);
    return bytes;
}

size_t CopyBmpPixels(BmpImage image, int32_t width, int32_t height, uint8_t* buffer) {
    const size_t wanted = PixelBytes(width, height);
    if (!image.bytes || !buffer || wanted == 0 || image.size <= kBmpHeaderBytes) return 0;
    const size_t count = std::min(wanted, image.size - kBmpHeaderBytes);
    std::memcpy(buffer, image.bytes + kBmpHeaderBytes, count);
    return count;
}

size_t ReadBmpPixels(const char* fileName, int32_t width, int32_t height, uint8_t* buffer) {
    if (!fileName || !buffer || PixelBytes(width, height) == 0) return 0;
    const std::vector<uint8_t> file = ReadBmpFile(fileName, width, height, "ReadBmpPixels");
    return CopyBmpPixels({file.data(), file.size()}, width, height, buffer);
}

std::vector<uint8_t> ExtractPixelChannel(int32_t channel, const uint8_t* pixels, int32_t width,
                                         int32_t height) {
    std::vector<uint8_t> bytes;
    if (channel < 0 || channel > 2 || !pixels || width <= 0 || height <= 0) return bytes;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    bytes.resize(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = pixels[i * 3 + static_cast<size_t>(channel)];
    return bytes;
}
