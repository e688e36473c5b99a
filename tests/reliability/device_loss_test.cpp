// A hundred minimise / reset / restore cycles with render images, a loaded picture and fonts alive:
// after every restore a frame composed from them reads back from the device identical to the frame
// before the first cycle, every cached state reaches the device again, and the process's private
// memory after the last cycle stays near the first.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <set>
#include <vector>

#include "ardelix/fonts.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/shell.h"
#include "graphics/device_state.h"
#include "graphics/state_cache.h"
#include "shell/shell_state.h"
#include "support/back_buffer_pixels.h"
#include "support/state_sink_recorder.h"
#include "support/process_memory.h"
#include "support/test_pictures.h"

namespace {

struct Scene {
    int32_t canvas = 0, strip = 0, picture = 0, font = 0;
};

void Paint(int32_t canvas, uint32_t a, uint32_t b) {
    SetDrawTarget(canvas);
    SetDrawColorARGB(a);
    DrawRectangle(0, 0, GetImageWidth(canvas), GetImageHeight(canvas), 1);
    SetDrawColorARGB(b);
    DrawRectangle(4, 4, 9, 7, 1);
    SetDrawTarget(BackBufferHandle());
}

// One frame drawn from every object that a lost device takes away and gives back.
std::vector<uint32_t> Compose(const Scene& s) {
    SetDrawTarget(BackBufferHandle());
    SetClearColorARGB(0xFF000000);
    ClearScreen();
    DrawImageFrame(s.canvas, 0, 0, 0);
    DrawImageFrame(s.strip, 262, 10, 0);
    DrawImageFrame(s.picture, 262, 60, 0);
    SetDrawColorARGB(0xFFFFFFFF);
    (SelectFont)(s.font);
    DrawTextAt(10, 60, "Quintorella 0123", 0, 0);
    (SelectFont)(1);
    DrawTextAt(10, 200, "Courier default", 0, 0);
    return ReadBackBuffer().argb;
}

TEST(DeviceLoss, HundredCyclesGiveBackEveryPictureFontAndState) {
    ASSERT_TRUE(InitDisplay2D(320, 240, 32, 2, 0));
    ASSERT_EQ(PumpFrame(), 1);
    Scene s;
    // A canvas large enough that one texture or backup left behind per cycle shows in memory.
    s.canvas = CreateRenderImage(256, 256);
    s.strip = CreateRenderImage(48, 24);
    s.picture = LoadImageMemory(
        MakeTga(24, 24,
                [](int x, int y) { return 0xFF000000u | uint32_t(x * 10) << 8 | uint32_t(y * 10); })
            .data(),
        18 + 24 * 24 * 4);
    s.font = LoadFontFace("Arial", 22, 1, 0, 0);
    ASSERT_NE(s.canvas * s.strip * s.picture * s.font, 0);
    Paint(s.canvas, 0xFF3060C0, 0xFFFFC000);
    Paint(s.strip, 0xFF00A040, 0xFFC00040);
    const std::vector<uint32_t> before = Compose(s);
    ASSERT_FALSE(before.empty());

    // The platform's own drift: the same frames without losing the device. Under Wine every frame
    // and every texture made leaves a little memory behind whatever the program does.
    long long controlFirst = 0, controlLast = 0;
    for (int frame = 1; frame <= 100; ++frame) {
        Compose(s);
        PresentFrame();
        ASSERT_EQ(PumpFrame(), 1);
        if (frame == 1) controlFirst = ProcessPrivateBytes();
        if (frame == 100) controlLast = ProcessPrivateBytes();
    }

    HWND window = Shell().window;
    IDirect3DDevice9* device = D3DDevice();
    long long afterFirst = 0, afterLast = 0;
    int identical = 0;
    for (int cycle = 1; cycle <= 100; ++cycle) {
        SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
        ASSERT_TRUE(Shell().restorePending) << cycle;
        // As after a real loss: the device is reset, so only what the library re-creates is back.
        GraphicsDeviceState& gd = GraphicsDevice();
        if (gd.sceneOpen) {
            device->EndScene();
            gd.sceneOpen = false;
        }
        ASSERT_EQ(device->Reset(&gd.presentParameters), D3D_OK) << cycle;
        SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);

        StateSinkRecorder recorder(/*passOn=*/true);
        ASSERT_EQ(PumpFrame(), 1) << cycle;
        ASSERT_FALSE(Shell().restorePending);
        EXPECT_EQ(recorder.Count('s'), 26u) << cycle;
        EXPECT_EQ(recorder.Count('t'), 36u) << cycle;
        EXPECT_EQ(recorder.Count('r'), 103u) << cycle;
        std::set<uint32_t> renderStates;
        for (const RecordedStateCall& call : recorder.calls) {
            if (call.kind != 'r') continue;
            renderStates.insert(call.state);
            EXPECT_EQ(call.value, CachedRenderState(call.state)) << cycle;
            DWORD held = 0;
            device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(call.state), &held);
            EXPECT_EQ(held, call.value) << "render state " << call.state << " cycle " << cycle;
        }
        EXPECT_EQ(renderStates.size(), 103u) << "every tracked render state once";

        const std::vector<uint32_t> after = Compose(s);
        identical += after == before;
        EXPECT_TRUE(after == before) << "frame differs after cycle " << cycle;
        PresentFrame();
        if (cycle == 1) afterFirst = ProcessPrivateBytes();
        if (cycle == 100) afterLast = ProcessPrivateBytes();
    }
    const long long growth = afterLast - afterFirst, drift = controlLast - controlFirst;
    std::printf(
        "device loss: %d of 100 restored frames identical; private bytes %lld after cycle 1, "
        "%lld after cycle 100 (%+lld); the same frames without loss %+lld\n",
        identical, afterFirst, afterLast, growth, drift);
    ASSERT_GT(afterFirst, 0) << "private bytes cannot be read";
    // Wine's D3DX keeps about 50 kB of every font that has drawn text when it is released, and the
    // restore path re-creates fonts, so a few megabytes over 100 cycles are the platform's. One
    // 256 x 256 texture or backup left behind per cycle would add 25 MB.
    EXPECT_LT(growth - drift, 12ll << 20);
    ShutdownDevices();
}

}  // namespace
