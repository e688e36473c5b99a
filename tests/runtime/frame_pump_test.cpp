// The frame pump on a real device: quit reporting, the scene it opens, the wait while minimised
// (asleep, not spinning), and the restore path after a minimise, which must give the device every
// cached state again (samplers, then both texture stages, then the render states, each in
// ascending order) through the state caches.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>

#include <vector>

#include "ardelix/graphics.h"
#include "ardelix/shell.h"
#include "graphics/device_state.h"
#include "graphics/state_cache.h"
#include "support/display_mode_fixture.h"
#include "support/state_sink_recorder.h"
#include "shell/shell_state.h"

namespace {

// Every render state the library tracks, by its Direct3D name, in ascending order.
const std::vector<std::uint32_t> kTrackedRenderStates = {D3DRS_ZENABLE,
                                                         D3DRS_FILLMODE,
                                                         D3DRS_SHADEMODE,
                                                         D3DRS_ZWRITEENABLE,
                                                         D3DRS_ALPHATESTENABLE,
                                                         D3DRS_LASTPIXEL,
                                                         D3DRS_SRCBLEND,
                                                         D3DRS_DESTBLEND,
                                                         D3DRS_CULLMODE,
                                                         D3DRS_ZFUNC,
                                                         D3DRS_ALPHAREF,
                                                         D3DRS_ALPHAFUNC,
                                                         D3DRS_DITHERENABLE,
                                                         D3DRS_ALPHABLENDENABLE,
                                                         D3DRS_FOGENABLE,
                                                         D3DRS_SPECULARENABLE,
                                                         D3DRS_FOGCOLOR,
                                                         D3DRS_FOGTABLEMODE,
                                                         D3DRS_FOGSTART,
                                                         D3DRS_FOGEND,
                                                         D3DRS_FOGDENSITY,
                                                         D3DRS_RANGEFOGENABLE,
                                                         D3DRS_STENCILENABLE,
                                                         D3DRS_STENCILFAIL,
                                                         D3DRS_STENCILZFAIL,
                                                         D3DRS_STENCILPASS,
                                                         D3DRS_STENCILFUNC,
                                                         D3DRS_STENCILREF,
                                                         D3DRS_STENCILMASK,
                                                         D3DRS_STENCILWRITEMASK,
                                                         D3DRS_TEXTUREFACTOR,
                                                         D3DRS_WRAP0,
                                                         D3DRS_WRAP1,
                                                         D3DRS_WRAP2,
                                                         D3DRS_WRAP3,
                                                         D3DRS_WRAP4,
                                                         D3DRS_WRAP5,
                                                         D3DRS_WRAP6,
                                                         D3DRS_WRAP7,
                                                         D3DRS_CLIPPING,
                                                         D3DRS_LIGHTING,
                                                         D3DRS_AMBIENT,
                                                         D3DRS_FOGVERTEXMODE,
                                                         D3DRS_COLORVERTEX,
                                                         D3DRS_LOCALVIEWER,
                                                         D3DRS_NORMALIZENORMALS,
                                                         D3DRS_DIFFUSEMATERIALSOURCE,
                                                         D3DRS_SPECULARMATERIALSOURCE,
                                                         D3DRS_AMBIENTMATERIALSOURCE,
                                                         D3DRS_EMISSIVEMATERIALSOURCE,
                                                         D3DRS_VERTEXBLEND,
                                                         D3DRS_CLIPPLANEENABLE,
                                                         D3DRS_POINTSIZE,
                                                         D3DRS_POINTSIZE_MIN,
                                                         D3DRS_POINTSPRITEENABLE,
                                                         D3DRS_POINTSCALEENABLE,
                                                         D3DRS_POINTSCALE_A,
                                                         D3DRS_POINTSCALE_B,
                                                         D3DRS_POINTSCALE_C,
                                                         D3DRS_MULTISAMPLEANTIALIAS,
                                                         D3DRS_MULTISAMPLEMASK,
                                                         D3DRS_PATCHEDGESTYLE,
                                                         D3DRS_DEBUGMONITORTOKEN,
                                                         D3DRS_POINTSIZE_MAX,
                                                         D3DRS_INDEXEDVERTEXBLENDENABLE,
                                                         D3DRS_COLORWRITEENABLE,
                                                         D3DRS_TWEENFACTOR,
                                                         D3DRS_BLENDOP,
                                                         D3DRS_POSITIONDEGREE,
                                                         D3DRS_NORMALDEGREE,
                                                         D3DRS_SCISSORTESTENABLE,
                                                         D3DRS_SLOPESCALEDEPTHBIAS,
                                                         D3DRS_ANTIALIASEDLINEENABLE,
                                                         D3DRS_MINTESSELLATIONLEVEL,
                                                         D3DRS_MAXTESSELLATIONLEVEL,
                                                         D3DRS_ADAPTIVETESS_X,
                                                         D3DRS_ADAPTIVETESS_Y,
                                                         D3DRS_ADAPTIVETESS_Z,
                                                         D3DRS_ADAPTIVETESS_W,
                                                         D3DRS_ENABLEADAPTIVETESSELLATION,
                                                         D3DRS_TWOSIDEDSTENCILMODE,
                                                         D3DRS_CCW_STENCILFAIL,
                                                         D3DRS_CCW_STENCILZFAIL,
                                                         D3DRS_CCW_STENCILPASS,
                                                         D3DRS_CCW_STENCILFUNC,
                                                         D3DRS_COLORWRITEENABLE1,
                                                         D3DRS_COLORWRITEENABLE2,
                                                         D3DRS_COLORWRITEENABLE3,
                                                         D3DRS_BLENDFACTOR,
                                                         D3DRS_SRGBWRITEENABLE,
                                                         D3DRS_DEPTHBIAS,
                                                         D3DRS_WRAP8,
                                                         D3DRS_WRAP9,
                                                         D3DRS_WRAP10,
                                                         D3DRS_WRAP11,
                                                         D3DRS_WRAP12,
                                                         D3DRS_WRAP13,
                                                         D3DRS_WRAP14,
                                                         D3DRS_WRAP15,
                                                         D3DRS_SEPARATEALPHABLENDENABLE,
                                                         D3DRS_SRCBLENDALPHA,
                                                         D3DRS_DESTBLENDALPHA,
                                                         D3DRS_BLENDOPALPHA};

// Listed by hand because the numbers have gaps: they run from 1 to 11, then 22 to 24, 26 to 28,
// and 32, so a counting loop like the one used for the samplers would ask for states that do not
// exist. The order must stay ascending, since the restore test compares the recorded calls one by
// one in sequence. These 18 entries are expected once for each of two stages, which makes 36
// calls.
const std::vector<std::uint32_t> kTrackedStageStates = {
    D3DTSS_COLOROP,        D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,      D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,      D3DTSS_ALPHAARG2,
    D3DTSS_BUMPENVMAT00,   D3DTSS_BUMPENVMAT01,
    D3DTSS_BUMPENVMAT10,   D3DTSS_BUMPENVMAT11,
    D3DTSS_TEXCOORDINDEX,  D3DTSS_BUMPENVLSCALE,
    D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_COLORARG0,      D3DTSS_ALPHAARG0,
    D3DTSS_RESULTARG,      D3DTSS_CONSTANT};

using FramePump = DisplayModeSuite<200, 150, DisplayKind::TwoD>;

// PostQuitMessage only marks the thread's queue, so nothing happens until PumpFrame reads its
// messages and meets WM_QUIT there.
TEST_F(FramePump, QuitMessageEndsTheFrameAndCountsIt) {
    // Compared relative to this reading, so the test does not depend on how many frames ran before
    // it.
    const int before = Shell().frameCounter;
    PostQuitMessage(0);
    EXPECT_EQ(PumpFrame(), 0);
    // The frame that reports quit still counts as a frame: the counter moves by one although the
    // result was 0.
    EXPECT_EQ(Shell().frameCounter, before + 1);
    // Reading WM_QUIT takes it out of the queue, so quit is reported once and the next frame is an
    // ordinary one again.
    EXPECT_EQ(PumpFrame(), 1);
}

TEST_F(FramePump, FrameOpensTheSceneAndPresentClosesItOnce) {
    // Closes a scene that may still be open, so the open flag checked below must come from the
    // PumpFrame in between.
    PresentFrame();
    EXPECT_EQ(PumpFrame(), 1);
    EXPECT_TRUE(GraphicsDevice().sceneOpen);
    PresentFrame();
    EXPECT_FALSE(GraphicsDevice().sceneOpen);
    PresentFrame();  // nothing left to close
    EXPECT_FALSE(GraphicsDevice().sceneOpen);
}

// CPU time the calling thread has used, in milliseconds.
double ThreadCpuMilliseconds() {
    // GetThreadTimes needs all four addresses, though only the last two are used. Those two are
    // durations, while the first two are points in time.
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    // A FILETIME is a 64-bit count of 100 ns units split in two halves. The high half is widened
    // before the shift, as shifting a 32-bit value by 32 would be undefined. 10000 units make a
    // millisecond: a low half of 2,500,000 with a high half of 0 gives 250 ms.
    const auto ticks = [](const FILETIME& t) {
        return (uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000.0;
    };
    // Both parts matter, because a loop that polls the message queue spends time inside system
    // calls as well as in its own code.
    return ticks(kernel) + ticks(user);
}

// A minimised program's frame waits for the restore asleep: a second of waiting costs the thread
// a small part of a second of CPU, where draining an empty queue in a loop costs all of it.
TEST_F(FramePump, MinimisedFrameWaitsAsleepUntilRestored) {
    HWND window = Shell().window;
    // The low word says the window is losing activation and the non-zero high word says it is
    // minimised. SendMessage returns only after the window procedure has handled the message, so
    // the flag can be checked on the next line.
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    // Stops the test here if the program still counts as active, since PumpFrame would then have
    // nothing to wait for and the timings would mean nothing.
    ASSERT_FALSE(Shell().activeFlag);
    // PumpFrame blocks this thread, so the message that ends the wait has to come from another
    // one. A static member of a local type gives CreateThread the plain function pointer it needs,
    // and the window handle travels as the thread's parameter.
    struct Restorer {
        static DWORD WINAPI Run(void* target) {
            Sleep(1000);
            // Posted, not sent: the message goes into the queue of the thread that owns the
            // window, where it can wake the sleeping wait, and the restorer finishes without
            // waiting for it to be handled.
            PostMessageA(static_cast<HWND>(target), WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
            return 0;
        }
    };
    HANDLE restorer = CreateThread(nullptr, 0, &Restorer::Run, window, 0, nullptr);
    ASSERT_NE(restorer, nullptr);
    // The restorer may already be sleeping when this is read, so the measured wait can be a little
    // shorter than its full second. The tick count also advances in coarse steps of several
    // milliseconds.
    const DWORD start = GetTickCount();
    // Covers the calling thread only, so whatever the restorer uses is not charged to the wait.
    const double cpuBefore = ThreadCpuMilliseconds();
    EXPECT_EQ(PumpFrame(), 1);
    const double cpu = ThreadCpuMilliseconds() - cpuBefore;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000300
    // gives 0x400, or 1024 ms.
    const DWORD waited = GetTickCount() - start;
    // Joined before the test ends, so that a late activation message cannot be posted into a
    // following test if PumpFrame returned early.
    WaitForSingleObject(restorer, INFINITE);
    CloseHandle(restorer);
    EXPECT_TRUE(Shell().activeFlag);
    // Shows that the frame really waited for the message; the 100 ms below the restorer's sleep
    // absorb the late start and the coarse clock.
    EXPECT_GE(waited, 900u);
    // The limit scales with the measured wait: 1000 ms of waiting allows less than 250 ms of CPU,
    // which a busy loop would exceed unless the machine were heavily loaded.
    EXPECT_LT(cpu, waited / 4.0) << "the wait used " << cpu << " ms of CPU in " << waited << " ms";
}

TEST_F(FramePump, RestoreAfterMinimiseResendsEveryCachedState) {
    HWND window = Shell().window;
    // Minimising only marks the restore as pending. Activating the window again does not carry it
    // out: that is left to the next PumpFrame, which has no wait to do because the program is
    // active by then.
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    ASSERT_TRUE(Shell().restorePending);
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);

    // Created after both messages, so the record starts with the PumpFrame below. The calls must
    // also reach the real device, because the end of the test reads the states back from it.
    StateSinkRecorder rec(/*passOn=*/true);
    EXPECT_EQ(PumpFrame(), 1);
    EXPECT_FALSE(Shell().restorePending);
    EXPECT_TRUE(GraphicsDevice().sceneOpen);

    // Built after the frame from the values the caches hold now. The comparison therefore proves
    // that the calls are complete and in order and agree with the caches, but not that the device
    // took them, which the read-back below covers.
    std::vector<RecordedStateCall> expected;
    // The state is the outer loop here, so both samplers get state 1 before either gets state 2.
    // One cached value serves both samplers, giving 13 times 2, or 26 calls.
    for (std::uint32_t state = 1; state <= 13; ++state)
        for (std::uint32_t sampler = 0; sampler < 2; ++sampler)
            expected.push_back({'s', sampler, state, CachedSamplerState(state)});
    // Here the stage is the outer loop: stage 0 receives its whole list before stage 1 starts, and
    // each stage has cached values of its own.
    for (std::uint32_t stage = 0; stage < 2; ++stage)
        for (std::uint32_t state : kTrackedStageStates)
            expected.push_back({'t', stage, state, CachedStageState(stage, state)});
    for (std::uint32_t state : kTrackedRenderStates)
        expected.push_back({'r', 0, state, CachedRenderState(state)});
    // Pins the length of the hand-written list, so an entry cannot drop out of it and out of the
    // library's restore together without notice.
    ASSERT_EQ(kTrackedRenderStates.size(), 103u);
    // Compares length, order and contents, so a repeated or extra call fails as well as a lost
    // one. In all, 26 sampler, 36 stage and 103 render state calls are expected.
    EXPECT_EQ(rec.calls, expected);

    // The device itself holds what the caches believe (the 2D set-up's states among them).
    IDirect3DDevice9* device = D3DDevice();
    for (std::uint32_t state : kTrackedRenderStates) {
        DWORD value = 0;
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
        EXPECT_EQ(value, CachedRenderState(state)) << "render state " << state;
    }
    // Both start at values other than the expected ones, so a read that leaves them untouched
    // cannot pass.
    DWORD lighting = 1, addressU = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    // Reads the second sampler, which shows that the restore does not stop at sampler 0.
    device->GetSamplerState(1, D3DSAMP_ADDRESSU, &addressU);
    EXPECT_EQ(lighting, 0u);
    EXPECT_EQ(addressU, static_cast<DWORD>(D3DTADDRESS_CLAMP));
}

}  // namespace
