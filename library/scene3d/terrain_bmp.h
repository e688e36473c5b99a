// The BMP reader behind terrain height and shade maps: the pixel bytes that follow a BMP file's
// headers, taken as they are (a map's side is fixed by what it is for, so no header field is
// trusted), and one byte of each 3-byte pixel picked out. Platform-free C stdio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of a BMP file as read; none (null, 0) for a missing file.
struct BmpImage {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// The start of a BMP file that a width x height map reads: its headers and pixels, fewer bytes
// when the file is shorter; empty when the name is null or the file cannot be opened (traced as
// the library function named).
std::vector<uint8_t> ReadBmpFile(const char* fileName, int32_t width, int32_t height,
                                 const char* function);
// Reads up to width x height x 3 bytes that follow the 54-byte BMP headers into buffer; a
// missing or short file leaves the rest of the buffer as it was. Returns the bytes read.
size_t ReadBmpPixels(const char* fileName, int32_t width, int32_t height, uint8_t* buffer);
// The same for a file image of size bytes in memory: what ReadBmpPixels reads the file through.
size_t CopyBmpPixels(BmpImage image, int32_t width, int32_t height, uint8_t* buffer);
// Byte `channel` (0, 1, 2) of every 3-byte pixel, in order; empty for another channel.
std::vector<uint8_t> ExtractPixelChannel(int32_t channel, const uint8_t* pixels, int32_t width,
                                         int32_t height);
