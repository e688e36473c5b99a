// Fuzzes the terrain's BMP maps: after a 32-byte control block the input is a height or shade map
// file image, exactly sized on the heap, read through the reader the files take with the map
// sides the control block names. Every pixel byte must come from the file behind its 54 header
// bytes, the rest of the buffer must stay as it was, and the channel picked must be the pixels'
// first, second or third byte. A field built once from a full 512 x 512 map through the same
// reader (building one is costly) is sampled at coordinates from the input, non-finite ones
// included. Segment tests are geometry over that field, not map reading, and cost a thousand
// triangle tests an input: the terrain's own tests cover them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "scene3d/terrain_grid.h"

namespace {

constexpr size_t kControlBytes = 32;
constexpr size_t kHeaderBytes = 54;
constexpr uint8_t kUntouched = 0xA5;
constexpr float kFieldSize = 1000.0f;
constexpr float kHeightScale = 0.5f;

float FloatAt(const uint8_t* p) {
    float value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

uint8_t PatternByte(size_t k) {
    return uint8_t(k * 7 + (k >> 9));
}

// A full 512 x 512 height map of a known pattern, loaded as a file image once.
const std::vector<uint8_t>& PatternHeightFile() {
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> bytes(kHeaderBytes + size_t(kTerrainSamples) * kTerrainSamples * 3);
        for (size_t k = kHeaderBytes; k < bytes.size(); ++k)
            bytes[k] = PatternByte(k);
        return bytes;
    }();
    return file;
}

const TerrainField& PatternField() {
    static const TerrainField field =
        LoadTerrainFieldFromImages({PatternHeightFile().data(), PatternHeightFile().size()},
                                   nullptr, kFieldSize, kHeightScale);
    return field;
}

void CheckPixels(const uint8_t* file, size_t size, int32_t width, int32_t height, int32_t channel) {
    const size_t wanted = width > 0 && height > 0 ? size_t(width) * size_t(height) * 3 : 0;
    std::vector<uint8_t> pixels(wanted + 16, kUntouched);
    const size_t read = CopyBmpPixels({file, size}, width, height, pixels.data());
    const size_t available = size > kHeaderBytes ? size - kHeaderBytes : 0;
    if (read != std::min(wanted, available)) __builtin_trap();
    if (read != 0 && std::memcmp(pixels.data(), file + kHeaderBytes, read) != 0) __builtin_trap();
    for (size_t k = read; k < pixels.size(); ++k)
        if (pixels[k] != kUntouched) __builtin_trap();

    const std::vector<uint8_t> picked = ExtractPixelChannel(channel, pixels.data(), width, height);
    if (channel < 0 || channel > 2 || wanted == 0) {
        if (!picked.empty()) __builtin_trap();
        return;
    }
    if (picked.size() != wanted / 3) __builtin_trap();
    for (size_t k = 0; k < picked.size(); ++k)
        if (picked[k] != pixels[k * 3 + size_t(channel)]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kControlBytes) return 0;
    const uint8_t* control = data;
    const size_t fileSize = size - kControlBytes;
    std::unique_ptr<uint8_t[]> file(new uint8_t[fileSize > 0 ? fileSize : 1]);
    if (fileSize > 0) std::memcpy(file.get(), data + kControlBytes, fileSize);

    // Any side up to 64, negative and zero included: the reader's arithmetic is the same for
    // every side, and the terrain's full 512 and 256 sides (a megabyte of pixels each) would make
    // each input a thousand times slower. The full-size path is the one the field below was
    // built through.
    const int32_t width = int32_t(int8_t(control[1])) % 65;
    const int32_t height = int32_t(int8_t(control[3])) % 65;
    CheckPixels(file.get(), fileSize, width, height, int8_t(control[5]) % 4);

    const TerrainField& field = PatternField();
    volatile float sink = SampleFieldHeight(field, FloatAt(control + 6), FloatAt(control + 10));
    sink = sink + SampleFieldHeight(field, FloatAt(control + 14), FloatAt(control + 18));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {inf, -inf, nan})
        if (SampleFieldHeight(field, bad, 1.0f) != 0.0f ||
            SampleFieldHeight(field, 1.0f, bad) != 0.0f)
            __builtin_trap();

    // A grid point reads the first byte of its pixel. The division back to grid units may round
    // to just below the grid line: interpolation towards the neighbour then weighs it by a
    // rounding error's fraction.
    const int32_t column = (control[30] | control[31] << 8) & kTerrainSampleMask;
    const int32_t row = (control[28] | control[29] << 8) & kTerrainSampleMask;
    const size_t at = kHeaderBytes + size_t(column + row * kTerrainSamples) * 3;
    const float expected = kHeightScale * float(PatternHeightFile()[at]);
    const float got = SampleFieldHeight(field, float(column - 256) * field.cellSize,
                                        float(row - 256) * field.cellSize);
    if (!(std::fabs(got - expected) <= 1e-3f * kHeightScale * 255.0f)) __builtin_trap();
    return 0;
}
