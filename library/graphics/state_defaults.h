// The states the caches track, with the values they hold when the library is loaded and the
// values the Reset*Defaults operations restore. Ascending state order is the order of re-sending.
#pragma once

#include <cstdint>

struct TrackedState {
    std::uint32_t state;
    std::uint32_t loadValue;
    std::uint32_t defaultValue;
};

struct TrackedStageState {
    std::uint32_t state;
    std::uint32_t loadValue[2];  // stage 0, stage 1
    std::uint32_t defaultValue[2];
};

constexpr int kRenderStateSlots = 210;  // render-state numbers 0..209
constexpr int kStageStateSlots = 33;    // texture-stage-state numbers 0..32, per stage
constexpr int kCachedStages = 2;
constexpr int kSamplerStateSlots = 14;  // sampler-state numbers 0..13, shared by samplers 0 and 1

constexpr int kTrackedRenderStates = 103;
constexpr int kTrackedStageStates = 18;
constexpr int kTrackedSamplerStates = 13;

extern const TrackedState kRenderStateTable[kTrackedRenderStates];
extern const TrackedStageState kStageStateTable[kTrackedStageStates];
extern const TrackedState kSamplerStateTable[kTrackedSamplerStates];
