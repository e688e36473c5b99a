// A hundred minimise / reset / restore cycles with render images, a loaded picture, fonts and two
// playing movies (an AVI and a GIF) alive, once in a 2D and once in a 3D display mode, the 3D one
// also with a camera, a light, meshes (textured, a child, a see-through one) and a textured
// terrain: after every restore a frame composed from them reads back from the device identical to
// the frame composed with the same movie frames before any loss, the camera's transforms are back,
// every cached state reaches the device again, and the process's private memory after the last
// cycle stays near the first.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3dx9.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ardelix/fonts.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/movies.h"
#include "ardelix/scene3d.h"
#include "ardelix/shell.h"
#include "graphics/device_state.h"
#include "graphics/state_cache.h"
#include "media/movie_list.h"
#include "scene3d/scene_device_fixture.h"
#include "shell/shell_state.h"
#include "support/back_buffer_pixels.h"
#include "support/display_mode_fixture.h"
#include "support/process_memory.h"
#include "support/state_sink_recorder.h"
#include "support/temp_folder.h"
#include "support/test_pictures.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

// Movies are paced by this clock, so the frame each advance shows is known.
uint32_t movieNow = 1000;
uint32_t MovieClock() {
    return movieNow;
}

// The movie fixtures (make_movie_fixtures.py) as a Windows path.
std::string MovieFixture(const char* name) {
    const char* folder = std::getenv("ARDELIX_MOVIE_FIXTURES");
    std::string path = std::string(folder ? folder : ".") + "/" + name;
    return path[0] == '/' ? "Z:" + path : path;
}

struct Objects {
    int32_t canvas = 0, strip = 0, picture = 0, font = 0;
    int32_t avi = 0, gif = 0;
    // 3D mode only.
    int32_t camera = 0, light = 0, cube = 0, child = 0, glass = 0, terrain = 0;
};

void Paint(int32_t canvas, uint32_t a, uint32_t b) {
    SetDrawTarget(canvas);
    SetDrawColorARGB(a);
    DrawRectangle(0, 0, GetImageWidth(canvas), GetImageHeight(canvas), 1);
    SetDrawColorARGB(b);
    DrawRectangle(4, 4, 9, 7, 1);
    SetDrawTarget(BackBufferHandle());
}

void Build3D(Objects& s) {
    ASSERT_TRUE(WriteBmp("heights.bmp", 512, 512, [](int x, int y) { return (x + y) / 8u; }));
    ASSERT_TRUE(WriteBmp("ground.bmp", 16, 16,
                         [](int x, int y) { return (x + y) % 2 ? 0x30A040u : 0x806020u; }));
    ASSERT_TRUE(
        WriteBmp("detail.bmp", 8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFu : 0xC0C0C0u; }));
    ASSERT_TRUE(WriteBmp("crate.bmp", 16, 16,
                         [](int x, int y) { return x < 2 || y < 2 ? 0x402000u : 0xC08040u; }));
    s.camera = NewCamera();
    SetEntityPosition(s.camera, 0, 30, -60);
    AimEntityAt(s.camera, 0, 0, 0);
    // Not the display mode's projection: a restore that loses it shows.
    // The far plane keeps the terrain's drawn patches few: Wine's memory grows with every patch
    // drawn, lost device or not, which would hide what the cycles themselves leave behind.
    SetProjectionFov(0.9f, float(kWidth) / kHeight, 2.0f, 150.0f);
    s.light = NewDirectionalLight();
    SetLightColour(s.light, 230, 210, 190);
    s.cube = NewCubeMesh(0);
    ScaleMeshVertices(s.cube, 12, 12, 12);
    SetEntityPosition(s.cube, -14, 10, 0);
    TurnEntityWorldAxes(s.cube, 0, 30, 0, 0);
    SetMeshTexture(s.cube, "crate.bmp", 0, 0);
    s.child = NewSphereMesh(16, s.cube);
    ScaleMeshVertices(s.child, 4, 4, 4);
    SetEntityPosition(s.child, 0, 10, 0);
    SetMeshColour(s.child, 0.2f, 0.4f, 0.9f);
    s.glass = NewCubeMesh(0);
    ScaleMeshVertices(s.glass, 10, 10, 10);
    SetEntityPosition(s.glass, 14, 8, 0);
    SetMeshColour(s.glass, 0.9f, 0.2f, 0.2f);
    SetMeshAlpha(s.glass, 0.5f);
    s.terrain = LoadHeightTerrain("heights.bmp", "white", 400, 0.05f);
    SetTerrainTextures(s.terrain, "ground.bmp", "detail.bmp");
    ASSERT_NE(s.camera * s.light * s.cube * s.child * s.glass * s.terrain, 0);
}

void Draw3D(const Objects& s) {
    UpdateScene();
    DrawTerrain(s.terrain);
    DrawEntity(s.cube, 0);
    DrawEntity(s.child, 0);
    DrawEntity(s.glass, 0);
    DrawTransparentQueue();
}

// One frame drawn from every object that a lost device takes away and gives back: the 3D scene
// first, the 2D pictures, movies and text over it.
std::vector<uint32_t> Compose(const Objects& s, bool with3D = true) {
    SetDrawTarget(BackBufferHandle());
    SetClearColorARGB(0xFF000000);
    ClearScreen();
    if (s.camera && with3D) Draw3D(s);
    // Corners of the large pictures, so that the 3D scene shows between them.
    DrawImageRegion(s.canvas, 0, 0, 0, 0, 64, 64, 0);
    DrawImageFrame(s.strip, 262, 10, 0);
    DrawImageFrame(s.picture, 262, 60, 0);
    DrawMoviePicture(s.avi, kWidth - 96, kHeight - 96);
    DrawMoviePicture(s.gif, 262, 100);
    SetDrawColorARGB(0xFFFFFFFF);
    (SelectFont)(s.font);
    DrawTextAt(10, 60, "Quintorella 0123", 0, 0);
    (SelectFont)(1);
    DrawTextAt(10, 200, "Courier default", 0, 0);
    return ReadBackBuffer().argb;
}

// The movies' next frames, 100 ms on; the pair of frame numbers shown.
std::pair<int32_t, int32_t> AdvanceMovies(const Objects& s) {
    const std::pair<int32_t, int32_t> shown = {MovieFrameIndex(s.avi), MovieFrameIndex(s.gif)};
    movieNow += 100;
    AdvanceMovie(s.avi);
    AdvanceMovie(s.gif);
    return shown;
}

// Where two frames differ, for the failure messages: the bounding box and the pixel count.
std::string Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return "frames of different sizes";
    int left = kWidth, top = kHeight, right = -1, bottom = -1, count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = int(i % kWidth), y = int(i / kWidth);
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        ++count;
    }
    if (count == 0) return "identical";
    return std::to_string(count) + " pixels differ in (" + std::to_string(left) + ", " +
           std::to_string(top) + ") .. (" + std::to_string(right) + ", " + std::to_string(bottom) +
           ")";
}

std::string Transforms() {
    std::string bytes;
    for (D3DTRANSFORMSTATETYPE which : {D3DTS_VIEW, D3DTS_PROJECTION}) {
        D3DMATRIX m;
        D3DDevice()->GetTransform(which, &m);
        bytes.append(reinterpret_cast<const char*>(&m), sizeof m);
    }
    return bytes;
}

class DeviceLoss : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetMovieClock(MovieClock); }
    void TearDown() override {
        ShutdownDevices();
        SetMovieClock(nullptr);
    }
    TempWorkingFolder folder;
};

TEST_P(DeviceLoss, HundredCyclesGiveBackEveryPictureMovieFontStateAndCamera) {
    const bool mode3D = GetParam();
    const char* mode = mode3D ? "3D mode" : "2D mode";
    ASSERT_TRUE(
        EnterTestDisplayMode({kWidth, kHeight, mode3D ? DisplayKind::ThreeD : DisplayKind::TwoD}));
    ASSERT_EQ(PumpFrame(), 1);
    Objects s;
    // A canvas large enough that one texture or backup left behind per cycle shows in memory.
    s.canvas = CreateRenderImage(256, 256);
    s.strip = CreateRenderImage(48, 24);
    s.picture = LoadImageMemory(
        MakeTga(24, 24,
                [](int x, int y) { return 0xFF000000u | uint32_t(x * 10) << 8 | uint32_t(y * 10); })
            .data(),
        18 + 24 * 24 * 4);
    s.font = LoadFontFace("Arial", 22, 1, 0, 0);
    s.avi = LoadMovieFile(MovieFixture("msvideo1.avi").c_str(), false);
    s.gif = LoadMovieFile(MovieFixture("frames.gif").c_str(), false);
    ASSERT_NE(s.canvas * s.strip * s.picture * s.font, 0);
    ASSERT_NE(s.avi * s.gif, 0) << "movie fixtures in " << MovieFixture("");
    Paint(s.canvas, 0xFF3060C0, 0xFFFFC000);
    Paint(s.strip, 0xFF00A040, 0xFFC00040);
    if (mode3D) {
        Build3D(s);
        if (HasFatalFailure()) return;
        // The aim is taken at the first update; later ones build the same view from the axes.
        UpdateScene();
    }

    // The platform's own drift: the same frames without losing the device. Under Wine every frame
    // and every texture made leaves a little memory behind whatever the program does. The last
    // frame for every pair of movie frames is kept: the movies show three frames each at the same
    // pace, so three pairs recur.
    std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>> reference;
    long long controlFirst = 0, controlLast = 0;
    for (int frame = 1; frame <= 100; ++frame) {
        const auto shown = AdvanceMovies(s);
        reference[shown] = Compose(s);
        PresentFrame();
        ASSERT_EQ(PumpFrame(), 1);
        if (frame == 1) controlFirst = ProcessPrivateBytes();
        if (frame == 100) controlLast = ProcessPrivateBytes();
    }
    ASSERT_EQ(reference.size(), 3u);
    for (const auto& [a, b] : reference) {
        for (const auto& [c, d] : reference) {
            if (a != c) {
                ASSERT_NE(b, d) << "each movie frame must show";
            }
        }
    }
    if (mode3D) {
        const std::vector<uint32_t> flat = Compose(s, false), full = Compose(s);
        int differing = 0;
        for (size_t i = 0; i < flat.size(); ++i)
            differing += flat[i] != full[i];
        ASSERT_GT(differing, kWidth * kHeight / 10) << "the 3D scene must show";
    }
    const std::string cameraTransforms = mode3D ? Transforms() : "";

    HWND window = Shell().window;
    IDirect3DDevice9* device = D3DDevice();
    long long afterFirst = 0, afterLast = 0;
    int identical = 0;
    for (int cycle = 1; cycle <= 100; ++cycle) {
        const auto shown = AdvanceMovies(s);
        // The frame of this pair of movie frames before any loss.
        const std::vector<uint32_t>& expected = reference[shown];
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
        // The camera's view and projection and the light are back before the scene is updated.
        if (mode3D) {
            EXPECT_TRUE(Transforms() == cameraTransforms) << "camera, cycle " << cycle;
            const LightEntity* light = FindLight(s.light);
            BOOL on = FALSE;
            D3DLIGHT9 held = {};
            device->GetLightEnable(static_cast<DWORD>(light->lightIndex), &on);
            device->GetLight(static_cast<DWORD>(light->lightIndex), &held);
            EXPECT_TRUE(on) << "light, cycle " << cycle;
            EXPECT_EQ(std::memcmp(&held, &light->light, sizeof held), 0)
                << "light, cycle " << cycle;
        }

        const std::vector<uint32_t> after = Compose(s);
        identical += after == expected;
        EXPECT_TRUE(after == expected)
            << "frame differs after cycle " << cycle << ": " << Difference(after, expected);
        PresentFrame();
        if (cycle == 1) afterFirst = ProcessPrivateBytes();
        if (cycle == 100) afterLast = ProcessPrivateBytes();
    }
    const long long growth = afterLast - afterFirst, drift = controlLast - controlFirst;
    std::printf(
        "device loss, %s: %d of 100 restored frames identical; private bytes %lld after cycle 1, "
        "%lld after cycle 100 (%+lld); the same frames without loss %+lld\n",
        mode, identical, afterFirst, afterLast, growth, drift);
    ASSERT_GT(afterFirst, 0) << "private bytes cannot be read";
    // Wine's D3DX keeps about 50 kB of every font that has drawn text when it is released, and the
    // restore path re-creates fonts, so a few megabytes over 100 cycles are the platform's. One
    // 256 x 256 texture or backup left behind per cycle would add 25 MB.
    EXPECT_LT(growth - drift, 12ll << 20);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceLoss, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Mode3D" : "Mode2D");
                         });

}  // namespace
