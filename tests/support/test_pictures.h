// Test pictures made in code: 32-bit TGA file images (top-left origin, with alpha) that D3DX
// decodes from memory, so the image tests need no binary files.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A TGA file image of width x height whose pixel (x, y) has the ARGB colour pixel(x, y).
inline std::vector<uint8_t> MakeTga(int width, int height,
                                    const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;  // uncompressed true colour
    file[12] = static_cast<uint8_t>(width & 0xFF);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height & 0xFF);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = 32;
    file[17] = 0x28;  // 8 alpha bits, rows from the top
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            file.push_back(static_cast<uint8_t>(c));
            file.push_back(static_cast<uint8_t>(c >> 8));
            file.push_back(static_cast<uint8_t>(c >> 16));
            file.push_back(static_cast<uint8_t>(c >> 24));
        }
    }
    return file;
}

inline std::vector<uint8_t> SolidTga(int width, int height, uint32_t argb) {
    return MakeTga(width, height, [argb](int, int) { return argb; });
}
