// Writing a 24-bit BMP file from a colour function: how the 3D example makes its textures and
// height maps at start-up, and how the scene tests make theirs. It needs nothing of the library,
// so the examples ship it with their sources and the tests include it from here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A 24-bit BMP of width x height whose pixel colour (0xRRGGBB) comes from colour(x, y), y counted
// from the top; false when the file cannot be written. Each row of the file is padded to a
// multiple of 4 bytes, as the format requires for widths that are not.
template <typename Colour>
bool WriteBmp(const std::string& path, int width, int height, Colour colour) {
    const int rowBytes = (width * 3 + 3) & ~3;
    std::vector<uint8_t> file(54 + static_cast<size_t>(rowBytes) * height, 0);
    auto put32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* p = &file[54 + static_cast<size_t>(height - 1 - y) * rowBytes + x * 3];
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
        }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}
