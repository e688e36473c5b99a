// Gem layout from a seed, the pickup distance and the autopilot's steering.
#include "rules/gem_field.h"

#include <cmath>

namespace {

// Derives gem positions by hashing the match seed with a serial, tests pickups on the ground plane
// and steers a craft without a player. No state is kept between calls, so gems can be asked for in
// any order and equal arguments give equal results.
constexpr float kPi = 3.14159265f;

// SplitMix64: one well-mixed value per (seed, serial), independent of any draw order.
uint64_t Mix(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

float UnitFromBits(uint64_t bits) {
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
    return static_cast<float>(bits >> 40) / static_cast<float>(1ull << 24);
}

float WrapAngle(float angle) {
    while (angle > kPi)
        angle -= 2.0f * kPi;
    while (angle < -kPi)
        angle += 2.0f * kPi;
    return angle;
}

}  // namespace

FieldPoint GemPosition(uint32_t seed, int32_t serial) {
    // The seed fills the upper half and the serial the lower; the unsigned cast keeps a negative
    // serial from spilling into the seed's half.
    const uint64_t bits = Mix((uint64_t(seed) << 32) ^ uint32_t(serial));
    const float span = 2.0f * (kFieldHalfSize - kGemMargin);
    FieldPoint p;
    p.x = -(kFieldHalfSize - kGemMargin) + span * UnitFromBits(bits);
    // Mixing the hash again gives z its own value; reusing the same bits would put the gems on a
    // diagonal.
    p.z = -(kFieldHalfSize - kGemMargin) + span * UnitFromBits(Mix(bits));
    return p;
}

bool CraftTouchesGem(FieldPoint craft, FieldPoint gem) {
    const float dx = craft.x - gem.x, dz = craft.z - gem.z;
    // Compares squares to spare a root; a distance of exactly kPickupDistance does not count.
    return dx * dx + dz * dz < kPickupDistance * kPickupDistance;
}

Steering SteerTowardsNearest(FieldPoint craft, float heading, const FieldPoint* gems,
                             int32_t gemCount, uint32_t seed, uint32_t frame) {
    Steering steering;
    int32_t nearest = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < gemCount; ++i) {
        const float dx = gems[i].x - craft.x, dz = gems[i].z - craft.z;
        const float d = dx * dx + dz * dz;
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (nearest < 0) return steering;
    const float wanted = std::atan2(gems[nearest].x - craft.x, gems[nearest].z - craft.z) +
                         0.15f * std::sin(static_cast<float>(frame) * 0.05f +
                                          static_cast<float>(seed % 628) * 0.01f);
    // Without wrapping, a heading of 3.0 and a wanted angle of -3.0 would give -6.0, nearly a full
    // turn the wrong way, instead of about 0.28.
    const float error = WrapAngle(wanted - heading);
    // The turn reaches its limit at an error of 0.5 radians, while thrust drops only beyond 1.2.
    steering.turn = std::fmax(-1.0f, std::fmin(1.0f, error * 2.0f));
    steering.thrust = std::fabs(error) > 1.2f ? 0.3f : 1.0f;
    return steering;
}
