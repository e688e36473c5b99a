// The terrain: rolling ground inside a ring of hills (heights in the blue byte, as the terrain
// loader reads them), a soft shade map, a colour map from grass through rock to snow by height,
// and a fine detail texture that the terrain repeats.
#include <cmath>

#include "bmp_file.h"
#include "gemcrest_art.h"

namespace {

uint32_t Rgb(float r, float g, float b) {
    auto c = [](float v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

}  // namespace

int32_t TerrainHeightAt(int32_t x, int32_t y) {
    const float dx = (x - 256) / 256.0f, dz = (y - 256) / 256.0f;
    const float rim = std::fmax(0.0f, (std::sqrt(dx * dx + dz * dz) - 0.75f) / 0.25f);
    const float rolling = 0.5f + 0.25f * std::sin(x * 0.031f) * std::cos(y * 0.027f) +
                          0.15f * std::sin((x + y) * 0.013f);
    const float h = 0.35f * rolling + 0.65f * std::fmin(1.0f, rim * rim);
    return static_cast<int32_t>(std::fmin(255.0f, std::fmax(0.0f, h * 255.0f)));
}

bool WriteTerrainMaps(const std::string& folder) {
    bool ok = WriteBmp(folder + "/heights.bmp", 512, 512,
                       [](int x, int y) { return static_cast<uint32_t>(TerrainHeightAt(x, y)); });
    ok &= WriteBmp(folder + "/shades.bmp", 256, 256, [](int x, int y) {
        const float v = 215 + 40 * std::sin(x * 0.09f + y * 0.05f);
        return Rgb(v, v, v);
    });
    ok &= WriteBmp(folder + "/ground.bmp", 256, 256, [](int x, int y) {
        const float h = TerrainHeightAt(x * 2, y * 2) / 255.0f;
        const float n = 0.5f + 0.5f * std::sin(x * 0.7f) * std::cos(y * 0.5f);
        if (h > 0.8f) return Rgb(235, 235, 245);                               // snow
        if (h > 0.55f) return Rgb(120 + 30 * n, 110 + 25 * n, 95 + 20 * n);    // rock
        return Rgb(60 + 40 * h + 20 * n, 140 + 60 * h + 20 * n, 50 + 20 * n);  // grass
    });
    ok &= WriteBmp(folder + "/detail.bmp", 32, 32, [](int x, int y) {
        const float n = std::sin(x * 1.7f + y * 0.9f) * std::cos(y * 1.3f - x * 0.4f);
        return Rgb(225 + 30 * n, 225 + 30 * n, 225 + 30 * n);
    });
    return ok;
}
