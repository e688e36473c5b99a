// Failures of each kind leave their trace line with the program's handler, and only one in a burst:
// a missing and a damaged picture file, no sound device (the suite runs with PulseAudio pointed at
// nothing), and a lost device whose render image cannot be made again because texture creation
// fails, which also ends the frame until it can.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/shell.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "shell/shell_state.h"
#include "support/temp_folder.h"
#include "support/trace_capture.h"

namespace {

// While it lives, the device's CreateTexture fails as when video memory has run out: its entry in
// the device's method table (shared by every device of the process) points at a stand-in.
class TextureCreationFails {
public:
    explicit TextureCreationFails(IDirect3DDevice9* device)
        : slot(*reinterpret_cast<void***>(device) + kCreateTextureSlot) {
        original = *slot;
        Write(reinterpret_cast<void*>(&OutOfVideoMemory));
    }
    ~TextureCreationFails() { Write(original); }
    TextureCreationFails(const TextureCreationFails&) = delete;
    TextureCreationFails& operator=(const TextureCreationFails&) = delete;

private:
    // IUnknown's three methods, then TestCooperativeLevel .. GetGammaRamp, then CreateTexture.
    static constexpr int kCreateTextureSlot = 23;

    static HRESULT STDMETHODCALLTYPE OutOfVideoMemory(IDirect3DDevice9*, UINT, UINT, UINT, DWORD,
                                                      D3DFORMAT, D3DPOOL, IDirect3DTexture9**,
                                                      HANDLE*) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    void Write(void* entry) {
        DWORD protection = 0;
        VirtualProtect(slot, sizeof entry, PAGE_READWRITE, &protection);
        *slot = entry;
        VirtualProtect(slot, sizeof entry, protection, &protection);
    }

    void** slot;
    void* original;
};

class TraceTable : public ::testing::Test {
protected:
    static void TearDownTestSuite() { ShutdownDevices(); }
    static void EnterDisplayMode() { InitDisplay2D(200, 150, 32, 2, 0); }

    TraceCapture trace;
};

TEST_F(TraceTable, NoSoundDeviceIsTracedOncePerBurst) {
    EnterDisplayMode();
    EnterDisplayMode();  // the second attempt falls in the same burst
    const auto found = trace.LinesWith({"DirectSoundCreate failed", "in StartSoundSystem()"});
    EXPECT_EQ(found.size(), 1u) << trace.Text();
}

TEST_F(TraceTable, MissingAndDamagedPicturesAreTracedWithTheirNames) {
    TempWorkingFolder folder;
    if (!D3DDevice()) EnterDisplayMode();
    std::FILE* bad = std::fopen("bad.png", "wb");
    ASSERT_NE(bad, nullptr);
    std::fputs("\x89PNG\r\n\x1a\nthis is not a picture", bad);
    std::fclose(bad);

    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(LoadImageFile("missing.png"), 0);
        EXPECT_EQ(LoadImageFile("bad.png"), 0);
    }
    // D3DX reads a missing file and a damaged one alike; each leaves one line naming the file.
    const char* kCannotRead = " failed D3DXERR_INVALIDDATA";
    EXPECT_EQ(trace.LinesWith({kCannotRead, "in LoadImageFile(\"missing.png\")"}).size(), 1u)
        << trace.Text();
    EXPECT_EQ(trace.LinesWith({kCannotRead, "in LoadImageFile(\"bad.png\")"}).size(), 1u)
        << trace.Text();
}

TEST_F(TraceTable, ALostDeviceThatCannotBeRestoredNamesItsRowAndEndsTheFrame) {
    if (!D3DDevice()) EnterDisplayMode();
    const int32_t canvas = CreateRenderImage(32, 32);
    ASSERT_NE(canvas, 0);

    HWND window = Shell().window;
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);  // minimised
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    {
        TextureCreationFails outOfMemory(D3DDevice());
        EXPECT_EQ(PumpFrame(), 0);
        EXPECT_EQ(PumpFrame(), 0);  // tried again on the next frame, within the burst
        EXPECT_TRUE(Shell().restorePending);
    }
    EXPECT_EQ(
        trace.LinesWith({"ardelix: restore step failed in PumpFrame(\"render images\")"}).size(),
        1u)
        << trace.Text();

    EXPECT_EQ(PumpFrame(), 1);  // the memory is back: the render image is made again
    EXPECT_FALSE(Shell().restorePending);
    DeleteImage(canvas);
}

}  // namespace
