// Entering display modes on a real device: stored depth, the mode list and queries, the viewport,
// the states the 2D and 3D set-ups leave on the device, the mode-failure text, and a second mode
// re-creating everything so handles from before are invalid but harmless.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "ardelix/fonts.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "runtime/lifecycle.h"
#include "graphics/device_state.h"
#include "graphics/display_mode_list.h"
#include "graphics/state_cache.h"
#include "shell/shell_state.h"

namespace {

// Enters real 2D and 3D display modes and compares what the public queries report with the stored
// device record, the state cache and the Direct3D device itself. Each fixture test starts its own
// mode and leaves shutdown to the fixture, while the failure text is checked without any device.
// The last test enters two modes in a row and uses handles from the first in the second, where
// they must have no effect.
class DisplayMode : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so the next test does not inherit a live
    // device.
    void TearDown() override { ShutdownDevices(); }
};

TEST_F(DisplayMode, DepthOtherThan16Or32IsStoredAs16) {
    const std::pair<int, int> cases[] = {{24, 16}, {32, 32}, {16, 16}, {0, 16}};
    for (auto [requested, stored] : cases) {
        InitDisplay2D(160, 120, requested, 2, 0);
        EXPECT_EQ(GetScreenDepth(), stored) << requested;
    }
}

TEST_F(DisplayMode, ModeListAndDeviceQueries) {
    InitDisplay3D(160, 576, 32, 2, 0);
    const unsigned count = GetDisplayModeCount();
    ASSERT_GT(count, 0u);
    std::set<std::tuple<unsigned, unsigned, int>> seen;
    for (unsigned i = 0; i < count; ++i) {
        const DisplayModeEntry& e = GraphicsDevice().displayModes[i];
        EXPECT_EQ(GetDisplayModeWidth(i), e.width);
        EXPECT_EQ(GetDisplayModeHeight(i), e.height);
        EXPECT_EQ(GetDisplayModeRefresh(i), e.refreshRate);
        // The key holds the bit depth, not the format, so formats 21 and 22 at one size would
        // count as a duplicate.
        EXPECT_TRUE(seen.insert({e.width, e.height, FormatBitDepth(e.format)}).second)
            << "duplicate entry " << i;
        EXPECT_EQ(IsDisplayModeSupported(e.width, e.height, FormatBitDepth(e.format)), 1);
    }
    // The index equal to count is the first one past the end, and the queries answer it with 0.
    EXPECT_EQ(GetDisplayModeWidth(count), 0u);
    EXPECT_EQ(GetDisplayModeHeight(count), 0u);
    EXPECT_EQ(GetDisplayModeRefresh(count), 0u);
    EXPECT_EQ(IsDisplayModeSupported(640, 480, 24), 0);

    EXPECT_FALSE(GetAdapterName().IsEmpty());
    EXPECT_GT(GetTotalTextureMemory(), 0u);
    EXPECT_GT(GetFreeTextureMemory(), 0u);
    EXPECT_NE(GraphicsDevice().backBufferFormat, D3DFMT_UNKNOWN);
    EXPECT_NE(GraphicsDevice().textureFormat, D3DFMT_UNKNOWN);
    EXPECT_TRUE(GraphicsDevice().presentParameters.Windowed);
    EXPECT_EQ(GraphicsDevice().presentParameters.PresentationInterval,
              D3DPRESENT_INTERVAL_IMMEDIATE);

    EXPECT_EQ(SetViewportRect(0, 0, 100, 50), 0);
    // The screen size follows the viewport, 100 x 50 here, and not the 160 x 576 mode.
    EXPECT_EQ(GetScreenWidth(), 100);
    EXPECT_EQ(GetScreenHeight(), 50);
}

TEST_F(DisplayMode, SetUpLeavesTheDeviceInTheCachedTwoDOrThreeDStates) {
    struct Expect {
        D3DRENDERSTATETYPE state;
        DWORD twoD, threeD;
    };
    const Expect renderStates[] = {{D3DRS_ZENABLE, 0, 1},
                                   {D3DRS_LIGHTING, 0, 1},
                                   {D3DRS_ALPHABLENDENABLE, 1, 1},
                                   {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA, D3DBLEND_SRCALPHA},
                                   {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCALPHA}};
    // 3D is entered straight after 2D, so the second pass also proves that states left by the
    // first are switched over.
    for (bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "3D" : "2D");
        threeD ? InitDisplay3D(160, 120, 32, 2, 0) : InitDisplay2D(160, 120, 32, 2, 0);
        IDirect3DDevice9* device = D3DDevice();
        for (const Expect& e : renderStates) {
            // The seed matches no expected value, so a query that writes nothing cannot pass for a
            // state of 0.
            DWORD value = 0xDEAD;
            device->GetRenderState(e.state, &value);
            EXPECT_EQ(value, threeD ? e.threeD : e.twoD) << e.state;
            // Cached setters skip values they believe are already set, so a cache out of step with
            // the device would suppress calls that are needed.
            EXPECT_EQ(CachedRenderState(e.state), value) << e.state;
        }
        for (DWORD sampler : {0u, 1u}) {
            DWORD minFilter = 0, addressU = 0;
            device->GetSamplerState(sampler, D3DSAMP_MINFILTER, &minFilter);
            device->GetSamplerState(sampler, D3DSAMP_ADDRESSU, &addressU);
            EXPECT_EQ(minFilter, static_cast<DWORD>(threeD ? D3DTEXF_LINEAR : D3DTEXF_POINT));
            EXPECT_EQ(addressU, static_cast<DWORD>(threeD ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP));
        }
        DWORD colorArg2 = 0;
        device->GetTextureStageState(0, D3DTSS_COLORARG2, &colorArg2);
        EXPECT_EQ(colorArg2, static_cast<DWORD>(D3DTA_DIFFUSE));
        EXPECT_FALSE(GraphicsDevice().sceneOpen);  // cleared and presented once, scene closed
    }
}

TEST(DisplayModeText, FailureTextNamesTheMode) {
    EXPECT_STREQ(DisplayModeFailureText(800, 600, 16).c_str(),
                 "Could not set graphic mode. This app requires a video card capable to enter "
                 "800x600 16 mode. "
                 "Make also sure you have DirectX9.0 correctly installed.");
}

TEST_F(DisplayMode, SecondModeRecreatesEverythingAndOldHandlesAreHarmless) {
    InitDisplay2D(160, 120, 32, 2, 0);
    // Kept now because the second mode replaces the window stored in the shell.
    HWND firstWindow = Shell().window;
    const int32_t image = CreateImageFrames(16, 16, 1);
    ASSERT_NE(image, 0);
    const int32_t defaultLineHeight = GetFontLineHeight();  // font 1, "Courier" 12 bold
    const int32_t font = LoadFontFace("Arial", 30, 0, 0, 0);
    ASSERT_GT(font, 1);
    SelectFont(font);
    // The two heights must differ here, or the later checks could not tell the default font from
    // Arial.
    ASSERT_NE(GetFontLineHeight(), defaultLineHeight);

    InitDisplay2D(320, 240, 32, 2, 0);
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_TRUE(IsWindow(Shell().window));
    EXPECT_EQ(GetScreenWidth(), 320);
    // The old handle is tried before a new image exists: numbering restarts at 1, so afterwards it
    // could name the new image.
    EXPECT_EQ(GetImageWidth(image), 0);  // the image went with the old registry
    // These two calls have no result to check; the test only needs them to return without a crash.
    DeleteImage(image);
    DrawImageFrame(image, 0, 0, 0);
    EXPECT_EQ(GetFontLineHeight(), defaultLineHeight);  // the default font is current again
    SelectFont(font);                                   // no such font any more
    EXPECT_EQ(GetFontLineHeight(), defaultLineHeight);
    const int32_t fresh = CreateImageFrames(8, 8, 1);
    EXPECT_EQ(fresh, 1);  // a new, empty registry
    EXPECT_EQ(GetImageWidth(fresh), 8);
}

}  // namespace
