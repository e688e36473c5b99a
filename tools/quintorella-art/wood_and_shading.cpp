// Shared surface recipes of the artwork: wood grain from value noise and a lit dome for pegs
// and buttons. Both are plain functions of a point, so any size of picture can use them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "artwork.h"

namespace {

float Hash(int x, int y, unsigned seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float ValueNoise(float x, float y, unsigned seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

}  // namespace

Rgba WoodColour(float x, float y, unsigned seed, const Rgba& light, const Rgba& dark) {
    // Grain runs down the board: rings are bands across x, bent by slow noise along y.
    float warp = 3.0f * ValueNoise(x * 0.04f, y * 0.012f, seed) +
                 1.5f * ValueNoise(x * 0.1f, y * 0.03f, seed + 7);
    float rings = x * 0.11f + warp;
    float band = rings - std::floor(rings);
    float grain = std::pow(std::fabs(std::sin(band * 3.14159f)), 6.0f);
    float fibres = ValueNoise(x * 0.9f, y * 0.05f, seed + 13);
    float t = Clamp01(0.25f + 0.5f * grain + 0.35f * (fibres - 0.5f));
    return Mix(light, dark, t);
}

Rgba ShadedDome(const Rgba& base, float dx, float dy, float radius, float shininess) {
    float nx = dx / radius, ny = dy / radius;
    float d2 = nx * nx + ny * ny;
    if (d2 > 1.0f) return Rgba{};
    float nz = std::sqrt(1.0f - d2);
    // A slightly flattened dome keeps the colour readable across the whole top.
    float len = std::sqrt(0.64f * d2 + nz * nz);
    float n[3] = {0.8f * nx / len, 0.8f * ny / len, nz / len};
    const float l[3] = {-0.45f, -0.6f, 0.66f};
    const float ll = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    float diffuse = std::max(0.0f, (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / ll);
    float h[3] = {l[0] / ll, l[1] / ll, l[2] / ll + 1.0f};
    float hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    float specular =
        std::pow(std::max(0.0f, (n[0] * h[0] + n[1] * h[1] + n[2] * h[2]) / hl), shininess);
    float light = 0.5f + 0.62f * diffuse;
    float rim = 1.0f - 0.3f * SmoothStep(0.82f, 1.0f, std::sqrt(d2));
    Rgba c{base.r * light * rim, base.g * light * rim, base.b * light * rim, 1.0f};
    float s = 0.65f * specular;
    return Rgba{c.r + (1.0f - c.r) * s, c.g + (1.0f - c.g) * s, c.b + (1.0f - c.b) * s, 1.0f};
}

float SegmentDistance(float x, float y, float x0, float y0, float x1, float y1) {
    float vx = x1 - x0, vy = y1 - y0;
    float t = Clamp01(((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy));
    return Distance(x, y, x0 + t * vx, y0 + t * vy);
}
