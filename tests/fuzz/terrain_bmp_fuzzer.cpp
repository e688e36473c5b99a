// Fuzzes the terrain's BMP maps: after a 48-byte control block the input is split into a height
// map file and a shade map file (or "white"), both exactly sized heap images loaded through the
// path the files take, and the field is then sampled and hit with segments at coordinates taken
// from the input, non-finite ones included. Grid samples must read the first byte of their pixel.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "scene3d/terrain_grid.h"

namespace {

float FloatAt(const uint8_t* p) {
    float value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::unique_ptr<uint8_t[]> ExactCopy(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(copy.get(), data, size);
    return copy;
}

// Control block: flags, height file length (16 bits), terrain size, height scale, a sample point,
// a segment, and a grid sample (column, row) whose height must come from its pixel.
constexpr size_t kControlBytes = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kControlBytes) return 0;
    const uint8_t* control = data;
    const uint8_t* files = data + kControlBytes;
    const size_t filesSize = size - kControlBytes;
    const size_t heightSize = std::min<size_t>(control[1] | control[2] << 8, filesSize);
    const size_t shadeSize = filesSize - heightSize;
    const bool white = (control[0] & 1) != 0;
    const float terrainSize = FloatAt(control + 4);
    // Small scales keep heights in range; every other byte pattern still reaches the builder.
    const float heightScale = (control[0] & 2) ? FloatAt(control + 8) : control[8] / 16.0f;

    const auto heightFile = ExactCopy(files, heightSize);
    const auto shadeFile = ExactCopy(files + heightSize, shadeSize);
    const BmpImage heights{heightFile.get(), heightSize}, shades{shadeFile.get(), shadeSize};
    const TerrainField field =
        LoadTerrainFieldFromImages(heights, white ? nullptr : &shades, terrainSize, heightScale);

    volatile float sink = SampleFieldHeight(field, FloatAt(control + 12), FloatAt(control + 16));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {inf, -inf, nan})
        if (SampleFieldHeight(field, bad, 1.0f) != 0.0f ||
            SampleFieldHeight(field, 1.0f, bad) != 0.0f)
            __builtin_trap();
    const Vec3 p{FloatAt(control + 20), FloatAt(control + 24), FloatAt(control + 28)};
    const Vec3 q{FloatAt(control + 32), FloatAt(control + 36), FloatAt(control + 40)};
    sink = sink + float(SegmentHitsField(field, p, q));
    sink = sink + float(SegmentHitsField(field, p, {p.x, -p.y, p.z}));

    // A grid point of a finite field reads the first byte of its pixel, or 0 past the file's end.
    const int32_t column = (control[44] | control[45] << 8) & kTerrainSampleMask;
    const int32_t row = (control[46] | control[47] << 8) & kTerrainSampleMask;
    if (field.root && std::fabs(heightScale) < 1e30f && std::fabs(terrainSize) < 1e30f &&
        std::fabs(terrainSize) > 1e-30f) {
        const size_t at = 54 + size_t(column + row * kTerrainSamples) * 3;
        const float expected = heightScale * float(at < heightSize ? heightFile[at] : 0);
        const float x = float(column - 256) * field.cellSize;
        const float z = float(row - 256) * field.cellSize;
        const float got = SampleFieldHeight(field, x, z);
        // The division back to grid units may round to just below the grid line: interpolation
        // towards the neighbour then weighs it by a rounding error's fraction.
        const float tolerance = 1e-3f * std::fabs(heightScale) * 255.0f;
        if (!(std::fabs(got - expected) <= tolerance)) __builtin_trap();
    }
    return 0;
}
