// Platform-free conversions between 32-bit ARGB and the pixel formats the library meets: the three
// image texture formats (A8R8G8B8, A4R4G4B4, A1R5G5B5) and the back-buffer formats. 16-bit fields
// are placed unscaled in the low bits of their bytes, which is what programs reading pixels expect.
#pragma once

#include <cstdint>

// Direct3D 9 format numbers, kept here so that the conversions need no platform header.
enum PixelFormatCode : uint32_t {
    kFormatR8G8B8 = 20,
    kFormatA8R8G8B8 = 21,
    kFormatX8R8G8B8 = 22,
    kFormatR5G6B5 = 23,
    kFormatX1R5G5B5 = 24,
    kFormatA1R5G5B5 = 25,
    kFormatA4R4G4B4 = 26,
};

// Bytes per texel of an image texture format (4 or 2); 0 for formats images never use.
uint32_t TextureBytesPerPixel(uint32_t format);
// Bytes per pixel of a whole-frame block copy: also 4 for X8R8G8B8 and 3 for R8G8B8.
uint32_t BlockBytesPerPixel(uint32_t format);
// Bytes per pixel of a back- or front-buffer format the reader understands; 0 otherwise.
uint32_t BufferBytesPerPixel(uint32_t format);

// A texel of an image texture as ARGB; 0 for other formats.
uint32_t TexelToArgb(uint32_t format, uint32_t texel);
// ARGB as a texel of an image texture (each channel's top bits). False for other formats.
bool ArgbToTexel(uint32_t format, uint32_t argb, uint32_t* texel);
// The alpha (0..255) of a texel of any format the library reads textures in: formats without an
// alpha channel are opaque (255); formats it does not know give 0.
uint32_t TexelAlpha(uint32_t format, uint32_t texel);
// A back-buffer pixel as ARGB with alpha 0xFF. False for formats it does not know.
bool BufferPixelToArgb(uint32_t format, uint32_t pixel, uint32_t* argb);
