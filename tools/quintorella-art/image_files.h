// Encoders for the three picture formats the game's pack and resources use: 32-bit uncompressed
// TGA with alpha, 24-bit BMP and multi-size 32-bit ICO. They return the file bytes, so tests can
// read them back without touching the disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

// Type-2 TGA, 32 bits per pixel, 8 alpha bits, rows stored bottom-up (the format's default).
std::vector<uint8_t> EncodeTga32(const Canvas& canvas);
// BI_RGB bitmap, 24 bits per pixel, rows bottom-up and padded to four bytes; alpha is dropped
// after compositing over the given background.
std::vector<uint8_t> EncodeBmp24(const Canvas& canvas, const Rgba& background);
// An icon file holding each canvas (square, 1..256 pixels) as a 32-bit image with its AND mask.
std::vector<uint8_t> EncodeIco(const std::vector<Canvas>& images);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
