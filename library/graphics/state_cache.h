// The render-state, texture-stage-state and sampler-state caches: the only way library code changes
// those device states, so repeated values cost no device call and a reset device can be given
// every state again. Values are the raw 32-bit patterns Direct3D takes (floats by bit pattern).
// Platform-free: states are plain numbers (Direct3D's enumerators convert implicitly).
#pragma once

#include <cstdint>

#include "ardelix/graphics.h"  // SetTextureFilterMode, SetDepthWrite, SetBlendFactors

// Where the caches send a state they decide to send. The Windows build points it at the device;
// tests may install their own sink to see exactly which calls reach the device. A null member
// drops that kind of call.
struct StateSink {
    void (*setRenderState)(std::uint32_t state, std::uint32_t value);
    void (*setTextureStageState)(std::uint32_t stage, std::uint32_t state, std::uint32_t value);
    void (*setSamplerState)(std::uint32_t sampler, std::uint32_t state, std::uint32_t value);
};

// Installs a sink and returns the one it replaces.
StateSink SetStateSink(const StateSink& sink);

// Runs before any state is sent to the sink (a cached set that changes its value, or a forced
// set), so drawing queued under the states in force (the sprite batch) reaches the device first.
// Returns the hook it replaces; null for none.
using StateChangeHook = void (*)();
StateChangeHook SetStateChangeHook(StateChangeHook hook);

void SetRenderStateCached(std::uint32_t state, std::uint32_t value);
void SetRenderStateForced(std::uint32_t state, std::uint32_t value);
void SetStageStateCached(std::uint32_t stage, std::uint32_t state, std::uint32_t value);
void SetStageStateForced(std::uint32_t stage, std::uint32_t state, std::uint32_t value);
// Sets the state on samplers 0 and 1 together (they share one cache entry).
void SetSamplerStateCached(std::uint32_t state, std::uint32_t value);
void SetSamplerStateForced(std::uint32_t state, std::uint32_t value);

// Re-send every tracked state (after a device reset), in ascending state order.
void ReapplyRenderStates();   // 103 render states
void ReapplyStageStates();    // 18 stage states for stage 0, then stage 1
void ReapplySamplerStates();  // sampler states 1..13, each to samplers 0 and 1

// Bring every tracked state back to the library's defaults (cached sets: only changes reach the
// device).
void ResetRenderStateDefaults();
void ResetStageStateDefaults();
void ResetSamplerStateDefaults();

// Texture stages left in states of one drawing path's own (3D mesh surfaces): that path claims
// them with the function that puts them back as every other draw expects them, and every other
// draw releases them before it draws. A run of mesh draws then pays for the put-back once, not
// once per draw. Claiming again replaces the function; releasing unclaimed stages does nothing.
using StageRestore = void (*)();
void ClaimTextureStages(StageRestore restore);
void ReleaseTextureStages();

// What the cache currently believes the device holds (0 for untracked indices).
std::uint32_t CachedRenderState(std::uint32_t state);
std::uint32_t CachedStageState(std::uint32_t stage, std::uint32_t state);
std::uint32_t CachedSamplerState(std::uint32_t state);
// The texture filter mode last given to SetTextureFilterMode (0 at load).
int CurrentTextureFilterMode();
