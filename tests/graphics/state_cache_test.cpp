// The render, stage and sampler caches: which calls reach the device for repeated values, forced
// sets, the shared sampler entry, re-sending after a reset, defaults and the filter-mode helper.
// The caches are process-global and start from their load-time contents, so the load-time checks
// come first and later tests put the states they use into a known value before recording.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/state_cache.h"
#include "graphics/state_defaults.h"
#include "support/state_sink_recorder.h"

namespace {

// Direct3D 9 numbers (this test also builds without Windows headers).
constexpr std::uint32_t kZEnable = 7, kZWriteEnable = 14, kSrcBlend = 19, kDestBlend = 20,
                        kLighting = 137, kAmbient = 139;
constexpr std::uint32_t kColorOp = 1, kColorArg2 = 3, kTexCoordIndex = 11;
constexpr std::uint32_t kAddressU = 1, kMagFilter = 5, kMinFilter = 6, kMipFilter = 7;
constexpr std::uint32_t kPoint = 1, kLinear = 2, kNone = 0, kClamp = 3;

using Calls = std::vector<RecordedStateCall>;

TEST(StateCacheLoadTime, ZEnableAlreadyOnAfterLoadMakesNoCall) {
    StateSinkRecorder rec;
    SetRenderStateCached(kZEnable, 1);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(CachedRenderState(kSrcBlend), 2u);
    EXPECT_EQ(CachedRenderState(kDestBlend), 1u);
    EXPECT_EQ(CachedStageState(0, kColorOp), 4u);
    EXPECT_EQ(CachedStageState(1, kColorOp), 1u);
    EXPECT_EQ(CachedStageState(1, kTexCoordIndex), 1u);
    EXPECT_EQ(CachedSamplerState(kMagFilter), kPoint);
    EXPECT_EQ(CachedRenderState(1), 0u);  // a gap in the enumeration
}

TEST(StateCache, RepeatedRenderValueReachesDeviceOnce) {
    SetRenderStateForced(kLighting, 1);
    StateSinkRecorder rec;
    SetRenderStateCached(kLighting, 0);
    SetRenderStateCached(kLighting, 0);
    EXPECT_EQ(rec.calls, (Calls{{'r', 0, kLighting, 0}}));
}

TEST(StateCache, ForcedSetAlwaysReachesDeviceAndUpdatesCache) {
    SetRenderStateForced(kLighting, 0);
    StateSinkRecorder rec;
    SetRenderStateForced(kLighting, 0);
    SetStageStateForced(1, kColorOp, 4);
    SetSamplerStateForced(kAddressU, kClamp);
    EXPECT_EQ(rec.calls, (Calls{{'r', 0, kLighting, 0},
                                {'t', 1, kColorOp, 4},
                                {'s', 0, kAddressU, kClamp},
                                {'s', 1, kAddressU, kClamp}}));
    EXPECT_EQ(CachedStageState(1, kColorOp), 4u);
}

TEST(StateCache, StagesAreCachedSeparately) {
    SetStageStateForced(0, kColorOp, 4);
    SetStageStateForced(1, kColorOp, 1);
    StateSinkRecorder rec;
    SetStageStateCached(0, kColorOp, 4);  // unchanged
    SetStageStateCached(1, kColorOp, 4);  // differs on stage 1 only
    SetStageStateCached(1, kColorOp, 4);
    EXPECT_EQ(rec.calls, (Calls{{'t', 1, kColorOp, 4}}));
}

TEST(StateCache, SamplerStateChangesBothSamplersTogether) {
    SetSamplerStateForced(kAddressU, 1);
    StateSinkRecorder rec;
    SetSamplerStateCached(kAddressU, kClamp);
    SetSamplerStateCached(kAddressU, kClamp);
    EXPECT_EQ(rec.calls, (Calls{{'s', 0, kAddressU, kClamp}, {'s', 1, kAddressU, kClamp}}));
}

// States the caches have no room for still reach the device, every time, and are not remembered.
TEST(StateCache, UntrackedIndicesPassThroughUncached) {
    StateSinkRecorder rec;
    SetStageStateCached(2, kColorOp, 4);
    SetStageStateCached(2, kColorOp, 4);
    SetRenderStateCached(400, 9);
    SetRenderStateCached(400, 9);
    SetSamplerStateCached(20, 1);
    EXPECT_EQ(rec.calls, (Calls{{'t', 2, kColorOp, 4},
                                {'t', 2, kColorOp, 4},
                                {'r', 0, 400, 9},
                                {'r', 0, 400, 9},
                                {'s', 0, 20, 1},
                                {'s', 1, 20, 1}}));
    EXPECT_EQ(CachedRenderState(400), 0u);
    EXPECT_EQ(CachedStageState(2, kColorOp), 0u);
}

TEST(StateCacheReapply, RenderStatesAllSentAscendingWithCachedValues) {
    SetRenderStateCached(kAmbient, 0x12345678);
    StateSinkRecorder rec;
    ReapplyRenderStates();
    ASSERT_EQ(rec.calls.size(), 103u);
    for (size_t n = 0; n < rec.calls.size(); ++n) {
        EXPECT_EQ(rec.calls[n].kind, 'r');
        EXPECT_EQ(rec.calls[n].value, CachedRenderState(rec.calls[n].state));
        if (n > 0) {
            EXPECT_LT(rec.calls[n - 1].state, rec.calls[n].state);
        }
    }
    EXPECT_NE(std::find(rec.calls.begin(), rec.calls.end(),
                        RecordedStateCall{'r', 0, kAmbient, 0x12345678}),
              rec.calls.end());
}

TEST(StateCacheReapply, StageStatesSentForStageZeroThenOne) {
    StateSinkRecorder rec;
    ReapplyStageStates();
    ASSERT_EQ(rec.calls.size(), 36u);
    for (size_t n = 0; n < 36; ++n) {
        const RecordedStateCall& c = rec.calls[n];
        EXPECT_EQ(c.kind, 't');
        EXPECT_EQ(c.unit, n < 18 ? 0u : 1u);
        EXPECT_EQ(c.value, CachedStageState(c.unit, c.state));
        if (n % 18 != 0) {
            EXPECT_LT(rec.calls[n - 1].state, c.state);
        }
    }
    EXPECT_EQ(rec.calls.front().state, kColorOp);
    EXPECT_EQ(rec.calls[17].state, 32u);  // CONSTANT is the last
}

TEST(StateCacheReapply, SamplerStatesOneToThirteenOnBothSamplers) {
    StateSinkRecorder rec;
    ReapplySamplerStates();
    ASSERT_EQ(rec.calls.size(), 26u);
    for (std::uint32_t state = 1; state <= 13; ++state) {
        const RecordedStateCall& s0 = rec.calls[(state - 1) * 2];
        const RecordedStateCall& s1 = rec.calls[(state - 1) * 2 + 1];
        EXPECT_EQ(s0, (RecordedStateCall{'s', 0, state, CachedSamplerState(state)}));
        EXPECT_EQ(s1, (RecordedStateCall{'s', 1, state, CachedSamplerState(state)}));
    }
}

TEST(StateCacheDefaults, ResetSendsOnlyDifferencesAndLeavesDefaultsCached) {
    ResetRenderStateDefaults();
    ResetStageStateDefaults();
    ResetSamplerStateDefaults();
    SetRenderStateCached(kSrcBlend, 2);
    SetRenderStateCached(kLighting, 0);
    SetStageStateCached(0, kColorArg2, 1);
    SetSamplerStateCached(kMinFilter, kLinear);
    StateSinkRecorder rec;
    ResetRenderStateDefaults();
    ResetStageStateDefaults();
    ResetSamplerStateDefaults();
    EXPECT_EQ(rec.calls, (Calls{{'r', 0, kSrcBlend, 5},
                                {'r', 0, kLighting, 1},
                                {'t', 0, kColorArg2, 0},
                                {'s', 0, kMinFilter, kPoint},
                                {'s', 1, kMinFilter, kPoint}}));
    EXPECT_EQ(CachedRenderState(kDestBlend), 6u);
    EXPECT_EQ(CachedRenderState(kAmbient), 0xFF808080u);
    EXPECT_EQ(CachedStageState(0, kColorOp), 4u);
    EXPECT_EQ(CachedStageState(1, kColorOp), 4u);
    EXPECT_EQ(CachedStageState(1, kColorArg2), 1u);
}

TEST(StateCacheHelpers, BlendFactorsSetDestinationThenSource) {
    SetBlendFactors(2, 1);
    StateSinkRecorder rec;
    SetBlendFactors(5, 6);
    SetBlendFactors(5, 6);
    EXPECT_EQ(rec.calls, (Calls{{'r', 0, kDestBlend, 6}, {'r', 0, kSrcBlend, 5}}));
}

TEST(StateCacheHelpers, DepthWriteTakesAnyNonZeroAsOn) {
    SetDepthWrite(0);
    StateSinkRecorder rec;
    SetDepthWrite(7);
    SetDepthWrite(1);
    EXPECT_EQ(rec.calls, (Calls{{'r', 0, kZWriteEnable, 1}}));
}

TEST(StateCacheHelpers, TextureFilterModes) {
    struct Case {
        int mode;
        std::uint32_t minMag, mip;
    };
    const Case cases[] = {{1, kLinear, kNone}, {2, kLinear, kLinear}, {0, kPoint, kNone}};
    for (const Case& c : cases) {
        SetTextureFilterMode(c.mode);
        EXPECT_EQ(CachedSamplerState(kMinFilter), c.minMag) << c.mode;
        EXPECT_EQ(CachedSamplerState(kMagFilter), c.minMag) << c.mode;
        EXPECT_EQ(CachedSamplerState(kMipFilter), c.mip) << c.mode;
    }
    StateSinkRecorder rec;
    SetSamplerStateCached(kMinFilter, kLinear);  // set directly: the helper does not notice
    rec.calls.clear();
    SetTextureFilterMode(0);  // remembered mode is already 0
    EXPECT_TRUE(rec.calls.empty());
}

TEST(StateCacheHelpers, UnknownFilterModeChangesNothingButIsRemembered) {
    SetTextureFilterMode(2);
    StateSinkRecorder rec;
    SetTextureFilterMode(5);
    EXPECT_TRUE(rec.calls.empty());
    SetTextureFilterMode(0);  // differs from the remembered 5, so point filtering is set
    EXPECT_EQ(rec.calls, (Calls{{'s', 0, kMinFilter, kPoint},
                                {'s', 1, kMinFilter, kPoint},
                                {'s', 0, kMagFilter, kPoint},
                                {'s', 1, kMagFilter, kPoint},
                                {'s', 0, kMipFilter, kNone},
                                {'s', 1, kMipFilter, kNone}}));
}

// The hook that sends queued drawing runs before any state reaches the device, and only then:
// its calls are recorded in the same list as the device calls, as 'h'.
StateSinkRecorder* hookRecorder = nullptr;
void RecordHook() {
    hookRecorder->calls.push_back({'h', 0, 0, 0});
}

TEST(StateChangeHook, RunsBeforeEveryStateSentAndNeverForAnUnchangedValue) {
    SetRenderStateForced(kLighting, 0);
    SetStageStateForced(0, kColorOp, 4);
    SetSamplerStateForced(kAddressU, kClamp);
    StateSinkRecorder rec;
    hookRecorder = &rec;
    const StateChangeHook previous = SetStateChangeHook(RecordHook);
    SetRenderStateCached(kLighting, 0);
    SetStageStateCached(0, kColorOp, 4);
    SetSamplerStateCached(kAddressU, kClamp);
    SetTextureFilterMode(CurrentTextureFilterMode());
    EXPECT_TRUE(rec.calls.empty()) << "unchanged values send nothing and need no flush";

    SetRenderStateCached(kLighting, 1);
    SetStageStateCached(0, kColorOp, 2);
    SetSamplerStateCached(kAddressU, 1);
    SetRenderStateForced(kLighting, 1);
    EXPECT_EQ(rec.calls, (Calls{{'h', 0, 0, 0},
                                {'r', 0, kLighting, 1},
                                {'h', 0, 0, 0},
                                {'t', 0, kColorOp, 2},
                                {'h', 0, 0, 0},
                                {'s', 0, kAddressU, 1},
                                {'s', 1, kAddressU, 1},
                                {'h', 0, 0, 0},
                                {'r', 0, kLighting, 1}}));
    EXPECT_EQ(SetStateChangeHook(previous), RecordHook);
    hookRecorder = nullptr;
    SetStageStateForced(0, kColorOp, 4);
}

// Claimed stages are put back once, by the first release after the claim; the put-back runs with
// the claim already gone, so a release it causes (through the change hook) does not run it again.
int restores = 0;
void CountRestore() {
    ++restores;
    ReleaseTextureStages();  // as a sprite flush sent by the put-back's own state changes would
}
void OtherRestore() {
    restores += 100;
}

TEST(StateCacheStageClaim, TheFirstReleaseAfterAClaimPutsTheStagesBack) {
    restores = 0;
    ReleaseTextureStages();
    EXPECT_EQ(restores, 0);
    ClaimTextureStages(CountRestore);
    ClaimTextureStages(CountRestore);
    EXPECT_EQ(restores, 0);
    ReleaseTextureStages();
    EXPECT_EQ(restores, 1);
    ReleaseTextureStages();
    EXPECT_EQ(restores, 1);
    ClaimTextureStages(CountRestore);
    ClaimTextureStages(OtherRestore);
    ReleaseTextureStages();
    EXPECT_EQ(restores, 101);
}

}  // namespace
