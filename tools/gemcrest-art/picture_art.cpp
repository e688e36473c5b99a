// The sky (deep blue above, a hazy horizon, bands of cloud), the craft's striped skin and the gem
// icon the HUD shows next to each score.
#include <cmath>

#include "bmp_file.h"
#include "gemcrest_art.h"

namespace {

uint32_t Rgb(float r, float g, float b) {
    auto c = [](float v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

}  // namespace

bool WritePictures(const std::string& folder) {
    bool ok = WriteBmp(folder + "/sky.bmp", 128, 128, [](int x, int y) {
        const float t = static_cast<float>(y) / 127.0f;
        const float cloud =
            std::fmax(0.0f, std::sin(x * 0.2f + std::sin(y * 0.15f) * 3.0f) * std::sin(y * 0.3f));
        const float k = t < 0.5f ? t * 2.0f : 1.0f;
        return Rgb(40 + 150 * k + 60 * cloud, 80 + 130 * k + 50 * cloud, 170 + 70 * k + 30 * cloud);
    });
    ok &= WriteBmp(folder + "/craft.bmp", 64, 64, [](int x, int y) {
        const bool stripe = ((x + y) / 8) % 2 == 0;
        const bool rim = x < 3 || y < 3 || x > 60 || y > 60;
        return rim ? 0x202020u : stripe ? 0xF0F0F0u : 0xE05020u;
    });
    ok &= WriteBmp(folder + "/gemicon.bmp", 16, 16, [](int x, int y) {
        const int d = std::abs(x - 8) + std::abs(y - 8);
        if (d > 7) return 0x000000u;  // the key colour around the diamond
        return d < 3 ? 0xFFC0FFu : 0xE020E0u;
    });
    return ok;
}
