// The list of distinct display modes of the primary adapter: one entry per size and bit depth,
// keeping the highest refresh rate seen and the first format seen. Platform-free (formats are
// Direct3D 9 format numbers) so the merging rules are tested natively.
#pragma once

#include <cstdint>
#include <vector>

// Same layout as D3DDISPLAYMODE.
struct DisplayModeEntry {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t refreshRate;
    std::uint32_t format;
};

// The back-buffer and display-mode candidates, in order of preference.
constexpr std::uint32_t kBackBufferFormats[] = {21, 22, 24, 25,
                                                23};  // A8R8G8B8 X8R8G8B8 X1R5G5B5 A1R5G5B5 R5G6B5
// Texture format candidates, in order of preference.
constexpr std::uint32_t kTextureFormats[] = {21, 26, 25};  // A8R8G8B8 A4R4G4B4 A1R5G5B5

// 32 for 21 and 22, 16 for 23..26, 0 otherwise.
int FormatBitDepth(std::uint32_t format);

// Appends mode unless an entry of the same size and bit depth exists; that entry then keeps the
// higher refresh rate.
void AddDisplayMode(std::vector<DisplayModeEntry>& list, const DisplayModeEntry& mode);

// 1 when an entry has that size and, for depth 32, format 21 or 22, for depth 16, 23, 24 or 25.
int ListHasDisplayMode(const std::vector<DisplayModeEntry>& list, int width, int height, int depth);
