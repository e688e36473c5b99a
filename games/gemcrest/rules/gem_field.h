// Where things lie on the field: gem positions from the match seed and a gem's serial number, the
// pickup rule, and the autopilot's steering. Everything here is a pure function of its arguments,
// so two copies that share a seed lay out the same gems without sending them.
#pragma once

#include <array>
#include <cstdint>

// The field spans -kFieldHalfSize .. kFieldHalfSize in x and z; gems keep clear of the rim.
constexpr float kFieldHalfSize = 60.0f;
constexpr float kGemMargin = 8.0f;
// A craft picks a gem up when their centres come this close on the ground plane.
constexpr float kPickupDistance = 2.5f;

struct FieldPoint {
    float x = 0.0f;
    float z = 0.0f;
};

// The ground position of gem `serial` in the match with `seed`.
FieldPoint GemPosition(uint32_t seed, int32_t serial);
// True when a craft at `craft` touches the gem at `gem`.
bool CraftTouchesGem(FieldPoint craft, FieldPoint gem);

// Steering for one frame: turn in -1 .. 1 (positive turns towards +heading), thrust in -1 .. 1.
struct Steering {
    float turn = 0.0f;
    float thrust = 0.0f;
};

// The autopilot: heads for the nearest of the given gems, turning fully while far off course and
// slowing down in sharp turns. `heading` is in radians, 0 along +z, pi/2 along +x. A small
// weave from `seed` and `frame` keeps two autopilots from flying the same line.
Steering SteerTowardsNearest(FieldPoint craft, float heading, const FieldPoint* gems,
                             int32_t gemCount, uint32_t seed, uint32_t frame);
