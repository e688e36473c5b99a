// Pixel conversions (see pixel_formats.h).
#include "images/pixel_formats.h"

namespace {

// Bytes per pixel of every format the library meets; 0 for the rest.
uint32_t FormatBytesPerPixel(uint32_t format) {
    switch (format) {
        case kFormatA8R8G8B8:
        case kFormatX8R8G8B8:
            return 4;
        case kFormatR8G8B8:
            return 3;
        case kFormatR5G6B5:
        case kFormatX1R5G5B5:
        case kFormatA1R5G5B5:
        case kFormatA4R4G4B4:
            return 2;
        default:
            return 0;
    }
}

// The colour fields of a 1-5-5-5 pixel, each unscaled in the low bits of its ARGB byte.
uint32_t ColourFields555(uint32_t c) {
    return (c & 0x1F) | (c & 0x3E0) << 3 | (c & 0x7C00) << 6;
}

}  // namespace

uint32_t TextureBytesPerPixel(uint32_t format) {
    const bool imageFormat =
        format == kFormatA8R8G8B8 || format == kFormatA4R4G4B4 || format == kFormatA1R5G5B5;
    return imageFormat ? FormatBytesPerPixel(format) : 0;
}

uint32_t BlockBytesPerPixel(uint32_t format) {
    return FormatBytesPerPixel(format);
}

uint32_t BufferBytesPerPixel(uint32_t format) {
    // The buffer reader converts no 24-bit pixel (BufferPixelToArgb has no case for one).
    return format != kFormatR8G8B8 ? FormatBytesPerPixel(format) : 0;
}

uint32_t TexelToArgb(uint32_t format, uint32_t c) {
    switch (format) {
        case kFormatA8R8G8B8:
            return c;
        case kFormatA1R5G5B5:
            return ColourFields555(c) | (c & 0x8000) << 9;
        case kFormatA4R4G4B4:
            return (c & 0xF) | (c & 0xF0) << 4 | (c & 0xF00) << 8 | ((c & 0xFFFF) >> 12) << 24;
        default:
            return 0;
    }
}

bool ArgbToTexel(uint32_t format, uint32_t argb, uint32_t* texel) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (format) {
        case kFormatA8R8G8B8:
            *texel = argb;
            return true;
        case kFormatA1R5G5B5:
            *texel = (a != 0 ? 1u : 0u) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
            return true;
        case kFormatA4R4G4B4:
            *texel = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
            return true;
        default:
            return false;
    }
}

uint32_t TexelAlpha(uint32_t format, uint32_t texel) {
    switch (format) {
        case kFormatA8R8G8B8:
            return texel >> 24;
        case kFormatA4R4G4B4:
            return ((texel >> 12) & 0xF) * 17;
        case kFormatA1R5G5B5:
            return (texel & 0x8000) != 0 ? 255 : 0;
        case kFormatR8G8B8:
        case kFormatX8R8G8B8:
        case kFormatR5G6B5:
        case kFormatX1R5G5B5:
            return 255;
        default:
            return 0;
    }
}

bool BufferPixelToArgb(uint32_t format, uint32_t c, uint32_t* argb) {
    switch (format) {
        case kFormatA8R8G8B8:
        case kFormatX8R8G8B8:
            *argb = c | 0xFF000000u;
            return true;
        case kFormatR5G6B5:
            *argb = (c & 0x1F) | (c & 0x7E0) << 3 | (c & 0xF800) << 5 | 0xFF000000u;
            return true;
        case kFormatX1R5G5B5:
        case kFormatA1R5G5B5:
            *argb = ColourFields555(c) | 0xFF000000u;
            return true;
        case kFormatA4R4G4B4:
            // Listed among the 16-bit buffer formats but given no conversion of its own: the
            // texture conversion with the alpha forced opaque keeps the nibbles where readers
            // expect.
            *argb = TexelToArgb(kFormatA4R4G4B4, c) | 0xFF000000u;
            return true;
        default:
            return false;
    }
}
