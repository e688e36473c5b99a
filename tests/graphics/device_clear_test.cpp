// Proves the Windows test harness end to end: a real window and Direct3D 9 device under Wine,
// a cleared back buffer, and the pixel read back through a system-memory surface.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

namespace {

// Opens a window, creates a Direct3D 9 device on it, then clears the back buffer to two colours in
// turn and compares two pixels after each clear. The readback goes through a system-memory copy,
// because a back buffer created without the lockable flag cannot be locked directly.
struct ComRelease {
    template <typename T>
    void operator()(T* p) const {
        if (p) p->Release();
    }
};

HWND MakeWindow(int w, int h) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "HarnessWindow";
    RegisterClassA(&wc);
    return CreateWindowA("HarnessWindow", "harness", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, w, h,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

DWORD ReadBackPixel(IDirect3DDevice9* device, int x, int y) {
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // GetRenderTargetData needs a system-memory target of the source's size and format, so both
    // come from the back buffer's own description.
    device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                        &copy, nullptr);
    device->GetRenderTargetData(back, copy);
    D3DLOCKED_RECT locked;
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    // Pitch counts bytes and may exceed width times 4, so the row is reached in bytes before x
    // indexes whole DWORDs. This fits 32-bit formats only.
    DWORD value = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) +
                                                 y * locked.Pitch)[x];
    copy->UnlockRect();
    copy->Release();
    back->Release();
    return value;
}

}  // namespace

TEST(Harness, ClearedBackBufferReadsBack) {
    HWND window = MakeWindow(160, 120);
    ASSERT_NE(window, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = {};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    // The window's 160 x 120 includes its frame, so the back buffer size is given explicitly to
    // keep pixel 159,119 inside it.
    pp.BackBufferWidth = 160;
    pp.BackBufferHeight = 120;
    pp.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &device),
              D3D_OK);

    const DWORD colours[] = {0xFF336699, 0xFFFF0000};
    for (DWORD colour : colours) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        // X8R8G8B8 stores no alpha, so the top byte is masked off: 0xFF336699 is compared as
        // 0x336699.
        EXPECT_EQ(ReadBackPixel(device, 10, 10) & 0xFFFFFF, colour & 0xFFFFFF);
        EXPECT_EQ(ReadBackPixel(device, 159, 119) & 0xFFFFFF, colour & 0xFFFFFF);
    }
    device->Release();
    d3d->Release();
    DestroyWindow(window);
}
