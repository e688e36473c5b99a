// The three state caches and the filter, depth-write and blend helpers built on them. The caches
// start from fixed load-time contents and outlive devices; they never read the device back.
#include "graphics/state_cache.h"

#include "graphics/state_defaults.h"

namespace {

// Direct3D 9 numbers the helpers below use.
constexpr std::uint32_t kZWriteEnable = 14;
constexpr std::uint32_t kSrcBlend = 19;
constexpr std::uint32_t kDestBlend = 20;
constexpr std::uint32_t kSampMagFilter = 5;
constexpr std::uint32_t kSampMinFilter = 6;
constexpr std::uint32_t kSampMipFilter = 7;
constexpr std::uint32_t kTexfNone = 0;
constexpr std::uint32_t kTexfPoint = 1;
constexpr std::uint32_t kTexfLinear = 2;

// Each array is indexed directly by state number, so a lookup needs no search. Numbers inside the
// range but absent from the tables start at 0.
struct StateCaches {
    std::uint32_t render[kRenderStateSlots] = {};
    std::uint32_t stage[kCachedStages][kStageStateSlots] = {};
    std::uint32_t sampler[kSamplerStateSlots] = {};
    int filterMode = 0;
    StateSink sink = {};
    StateChangeHook beforeChange = nullptr;
    StageRestore stagesClaimedBy = nullptr;

    // Fills the caches without calling the sink: the load values are taken as what the device
    // already holds, so setting one of them again sends nothing.
    StateCaches() {
        for (const TrackedState& s : kRenderStateTable)
            render[s.state] = s.loadValue;
        for (const TrackedStageState& s : kStageStateTable) {
            stage[0][s.state] = s.loadValue[0];
            stage[1][s.state] = s.loadValue[1];
        }
        for (const TrackedState& s : kSamplerStateTable)
            sampler[s.state] = s.loadValue;
    }
};

StateCaches& Caches() {
    static StateCaches caches;
    return caches;
}

// The hook may set states itself and so come back here; FlushSpriteBatch returns at once when it
// is re-entered while sending.
void BeforeChange() {
    if (Caches().beforeChange) Caches().beforeChange();
}

// With no sink function the call is dropped, yet the callers still remember the value, so a later
// cached set of the same value stays silent; the Reapply functions send it.
void SendRender(std::uint32_t state, std::uint32_t value) {
    if (Caches().sink.setRenderState) Caches().sink.setRenderState(state, value);
}
void SendStage(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
    if (Caches().sink.setTextureStageState) Caches().sink.setTextureStageState(stage, state, value);
}
void SendSampler(std::uint32_t state, std::uint32_t value) {
    // Both samplers must get the value, because one cache entry speaks for the two.
    if (!Caches().sink.setSamplerState) return;
    Caches().sink.setSamplerState(0, state, value);
    Caches().sink.setSamplerState(1, state, value);
}

// States outside the cached ranges still reach the device; they are simply not remembered
// (and so not re-sent after a reset).
bool IsRenderSlot(std::uint32_t state) {
    // The number is unsigned, so this one test bounds the array index: 209 is the last slot.
    return state < kRenderStateSlots;
}
bool IsStageSlot(std::uint32_t stage, std::uint32_t state) {
    return stage < kCachedStages && state < kStageStateSlots;
}
bool IsSamplerSlot(std::uint32_t state) {
    return state < kSamplerStateSlots;
}

}  // namespace

// The caches are left as they are, so a new sink receives nothing until a state changes or is
// forced.
StateSink SetStateSink(const StateSink& sink) {
    StateSink previous = Caches().sink;
    Caches().sink = sink;
    return previous;
}

StateChangeHook SetStateChangeHook(StateChangeHook hook) {
    StateChangeHook previous = Caches().beforeChange;
    Caches().beforeChange = hook;
    return previous;
}

// Only records the function; a claim it replaces is dropped without being run.
void ClaimTextureStages(StageRestore restore) {
    Caches().stagesClaimedBy = restore;
}

void ReleaseTextureStages() {
    const StageRestore restore = Caches().stagesClaimedBy;
    if (restore == nullptr) return;
    // Unclaimed first: the put-back sets states, which may send queued sprites, which release.
    Caches().stagesClaimedBy = nullptr;
    restore();
}

void SetRenderStateCached(std::uint32_t state, std::uint32_t value) {
    // The comparison comes before the hook, so repeating a value neither reaches the device nor
    // breaks up a pending sprite run. Numbers outside the cache have nothing to compare with and
    // are sent every time.
    if (IsRenderSlot(state) && Caches().render[state] == value) return;
    SetRenderStateForced(state, value);
}

void SetRenderStateForced(std::uint32_t state, std::uint32_t value) {
    // The hook must run first, while the old value is still in force. If an opaque run is pending
    // and blending is being switched off, the flush sets it to 0, draws, and sets it back to 1;
    // the send below then makes the final value 0 in both device and cache.
    BeforeChange();
    SendRender(state, value);
    if (IsRenderSlot(state)) Caches().render[state] = value;
}

void SetStageStateCached(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
    if (IsStageSlot(stage, state) && Caches().stage[stage][state] == value) return;
    SetStageStateForced(stage, state, value);
}

void SetStageStateForced(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
    BeforeChange();
    SendStage(stage, state, value);
    if (IsStageSlot(stage, state)) Caches().stage[stage][state] = value;
}

void SetSamplerStateCached(std::uint32_t state, std::uint32_t value) {
    if (IsSamplerSlot(state) && Caches().sampler[state] == value) return;
    SetSamplerStateForced(state, value);
}

void SetSamplerStateForced(std::uint32_t state, std::uint32_t value) {
    BeforeChange();
    SendSampler(state, value);
    if (IsSamplerSlot(state)) Caches().sampler[state] = value;
}

// Forced sets are needed because each value equals its own cache entry, so a cached set would send
// nothing. Only numbers in the table are sent again, not every slot of the array.
void ReapplyRenderStates() {
    for (const TrackedState& s : kRenderStateTable)
        SetRenderStateForced(s.state, Caches().render[s.state]);
}

void ReapplyStageStates() {
    for (std::uint32_t stage = 0; stage < kCachedStages; ++stage)
        for (const TrackedStageState& s : kStageStateTable)
            SetStageStateForced(stage, s.state, Caches().stage[stage][s.state]);
}

void ReapplySamplerStates() {
    for (const TrackedState& s : kSamplerStateTable)
        SetSamplerStateForced(s.state, Caches().sampler[s.state]);
}

// Straight after loading, only three states differ from their defaults and are sent: 19 (2 to 5),
// 20 (1 to 6) and 139 (0 to 0xFF808080).
void ResetRenderStateDefaults() {
    for (const TrackedState& s : kRenderStateTable)
        SetRenderStateCached(s.state, s.defaultValue);
}

void ResetStageStateDefaults() {
    for (std::uint32_t stage = 0; stage < kCachedStages; ++stage)
        for (const TrackedStageState& s : kStageStateTable)
            SetStageStateCached(stage, s.state, s.defaultValue[stage]);
}

// Changes the sampler entries only; the remembered filter mode keeps its value.
void ResetSamplerStateDefaults() {
    for (const TrackedState& s : kSamplerStateTable)
        SetSamplerStateCached(s.state, s.defaultValue);
}

// A 0 can mean either a stored 0 or a number out of range. A slot in range but not in the table
// returns whatever was last set.
std::uint32_t CachedRenderState(std::uint32_t state) {
    return IsRenderSlot(state) ? Caches().render[state] : 0;
}
std::uint32_t CachedStageState(std::uint32_t stage, std::uint32_t state) {
    return IsStageSlot(stage, state) ? Caches().stage[stage][state] : 0;
}
std::uint32_t CachedSamplerState(std::uint32_t state) {
    return IsSamplerSlot(state) ? Caches().sampler[state] : 0;
}

// The remembered mode is compared only with itself, not with the sampler cache: a mode set
// directly through the samplers (as the 3D scene set-up does) is not noticed here.
void SetTextureFilterMode(int mode) {
    if (mode == Caches().filterMode) return;
    // Stored before the switch, so an unknown mode is also remembered and reported, while the
    // samplers keep their filters. The starting mode 0 matches the load values of the sampler
    // table (1, 1, 0).
    Caches().filterMode = mode;
    std::uint32_t minMag, mip;
    switch (mode) {
        case 0:
            minMag = kTexfPoint;
            mip = kTexfNone;
            break;
        case 1:
            minMag = kTexfLinear;
            mip = kTexfNone;
            break;
        case 2:
            minMag = kTexfLinear;
            mip = kTexfLinear;
            break;
        default:
            return;
    }
    // Each filter is compared separately: going from mode 0 to 1 changes min and mag from 1 to 2
    // and leaves mip at 0, so two states are sent, each to both samplers.
    SetSamplerStateCached(kSampMinFilter, minMag);
    SetSamplerStateCached(kSampMagFilter, minMag);
    SetSamplerStateCached(kSampMipFilter, mip);
}

int CurrentTextureFilterMode() {
    return Caches().filterMode;
}

void SetDepthWrite(unsigned char enabled) {
    // Any nonzero argument becomes 1, so 1 and 255 count as the same cached value.
    SetRenderStateCached(kZWriteEnable, enabled != 0 ? 1 : 0);
}

void SetBlendFactors(std::uint32_t sourceFactor, std::uint32_t destinationFactor) {
    // Whichever factor changes first triggers the hook before anything is sent, so queued sprites
    // are drawn with the old pair and never with one old and one new factor.
    SetRenderStateCached(kDestBlend, destinationFactor);
    SetRenderStateCached(kSrcBlend, sourceFactor);
}
