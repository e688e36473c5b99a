// The process-global MT19937 generator and the integer and float ranges drawn from it. The
// generator follows the reference implementation word for word (init_genrand seeding, block
// regeneration of all 624 words, the standard tempering) so seeds reproduce known sequences.
#include "ardelix/time.h"
#include "input/random_scale.h"

#include <cmath>

namespace {

constexpr int kStateWords = 624;
constexpr int kShiftOffset = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

struct MersenneState {
    uint32_t words[kStateWords];
    int next = 0;
    int wordsLeft = 1;  // 1 so that the first draw regenerates
    bool seeded = false;
};

MersenneState generator;

uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted) {
    uint32_t mixed = (upper & kUpperMask) | (lower & kLowerMask);
    return shifted ^ (mixed >> 1) ^ ((mixed & 1u) ? kMatrixA : 0u);
}

void Regenerate() {
    if (!generator.seeded) SeedRandom(5489u);
    uint32_t* w = generator.words;
    int i = 0;
    for (; i < kStateWords - kShiftOffset; ++i)
        w[i] = Twist(w[i], w[i + 1], w[i + kShiftOffset]);
    for (; i < kStateWords - 1; ++i)
        w[i] = Twist(w[i], w[i + 1], w[i + kShiftOffset - kStateWords]);
    w[kStateWords - 1] = Twist(w[kStateWords - 1], w[0], w[kShiftOffset - 1]);
    generator.next = 0;
    generator.wordsLeft = kStateWords;
}

}  // namespace

void SeedRandom(uint32_t seed) {
    uint32_t* w = generator.words;
    w[0] = seed;
    for (uint32_t i = 1; i < kStateWords; ++i)
        w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + i;
    generator.wordsLeft = 1;
    generator.seeded = true;
}

uint32_t RandomBits() {
    if (--generator.wordsLeft == 0) Regenerate();
    uint32_t y = generator.words[generator.next++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

// 2^-32 exactly; a double holds every product with a 32-bit value exactly, so the result is < 1.
double RandomUnit() {
    return RandomBits() * (1.0 / 4294967296.0);
}

uint32_t RandomBelow(uint32_t n) {
    return n == 0 ? 0 : RandomBits() % n;
}

int32_t RandomInt(int32_t lo, int32_t hi) {
    if (lo == hi) return lo;
    if (lo > hi) {
        int32_t swap = lo;
        lo = hi;
        hi = swap;
    }
    // Unsigned arithmetic: hi - lo may exceed the int32 range.
    uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
    return static_cast<int32_t>(static_cast<uint32_t>(lo) + RandomBits() % span);
}

float ScaleUnitToRange(double unit, float lo, float hi) {
    float value =
        static_cast<float>(lo + unit * (static_cast<double>(hi) - static_cast<double>(lo)));
    // Rounding to float can land on hi for units just below 1; keep the upper bound excluded.
    if (lo < hi ? value >= hi : value <= hi) value = std::nextafter(hi, lo);
    return value;
}

float RandomFloat(float max) {
    if (max == 0.0f) return 0.0f;
    return ScaleUnitToRange(RandomUnit(), 0.0f, max);
}

float RandomFloatRange(float lo, float hi) {
    if (lo == hi) return lo;
    if (lo > hi) {
        float swap = lo;
        lo = hi;
        hi = swap;
    }
    return ScaleUnitToRange(RandomUnit(), lo, hi);
}
