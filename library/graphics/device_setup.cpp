// Entering a display mode: the window, the Direct3D 9 interface and device, the display-mode list,
// the formats, every subsystem the device carries, and the 2D or 3D states and transforms. The
// teardown of the device's own pieces is here too; the order of the whole teardown is in
// shell/lifecycle.cpp.
#include "graphics/device_setup.h"

#include <d3dx9.h>

#include "ardelix/graphics.h"
#include "ardelix/shell.h"
#include "graphics/device_state.h"
#include "graphics/state_cache.h"
#include "shell/lifecycle.h"
#include "shell/shell_state.h"

namespace {

// Set by CreateGraphicsDevice and used up by ReleaseGraphicsDevice, so each successful
// CoInitialize gets exactly one matching CoUninitialize.
bool comInitialised = false;

// Walks kBackBufferFormats in order and stops at the first the adapter can both display and render
// to in full screen. D3DFMT_UNKNOWN means none passed.
D3DFORMAT FirstBackBufferFormat(IDirect3D9* d3d) {
    for (std::uint32_t f : kBackBufferFormats) {
        const D3DFORMAT format = static_cast<D3DFORMAT>(f);
        if (SUCCEEDED(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, format, format, FALSE)))
            return format;
    }
    return D3DFMT_UNKNOWN;
}

// Takes the first entry of kTextureFormats that works as a plain texture (usage 0) while the
// display runs in the desktop format.
D3DFORMAT FirstTextureFormat(IDirect3D9* d3d, D3DFORMAT desktop) {
    for (std::uint32_t f : kTextureFormats) {
        const D3DFORMAT format = static_cast<D3DFORMAT>(f);
        if (SUCCEEDED(
                d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop, 0, D3DRTYPE_TEXTURE, format)))
            return format;
    }
    return D3DFMT_UNKNOWN;
}

// Replaces the old list instead of adding to it. The modes of every back-buffer format go into the
// one list, each with its format, so the same size and refresh rate can come up under several
// formats.
void BuildDisplayModeList(IDirect3D9* d3d, std::vector<DisplayModeEntry>& list) {
    size_t total = 0;
    for (std::uint32_t f : kBackBufferFormats)
        total += d3d->GetAdapterModeCount(0, static_cast<D3DFORMAT>(f));
    list.clear();
    list.reserve(total);
    for (std::uint32_t f : kBackBufferFormats) {
        const D3DFORMAT format = static_cast<D3DFORMAT>(f);
        const UINT count = d3d->GetAdapterModeCount(0, format);
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode;
            // One mode that cannot be read is left out, and the rest are still listed.
            if (FAILED(d3d->EnumAdapterModes(0, format, i, &mode))) continue;
            AddDisplayMode(list, DisplayModeEntry{mode.Width, mode.Height, mode.RefreshRate,
                                                  static_cast<std::uint32_t>(mode.Format)});
        }
    }
}

// CLIPTLVERTS is required beside hardware transform and lighting, so that vertices which arrive
// already transformed are clipped as well; an adapter without it gets software processing.
DWORD VertexProcessingFor(IDirect3D9* d3d) {
    D3DCAPS9 caps = {};
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    const bool hardware = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 &&
                          (caps.PrimitiveMiscCaps & D3DPMISCCAPS_CLIPTLVERTS) != 0;
    return hardware ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

// The eye sits at the origin and looks along +z with +y up, which makes the view matrix an
// identity like the world one. Only the projection differs between 2D and 3D. These calls bypass
// the state caches, so nothing resends them to a new device, and a device must exist.
void SetStandardTransforms(const D3DXMATRIX& projection) {
    IDirect3DDevice9* device = D3DDevice();
    D3DXMATRIX world, view;
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f), at(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

// Multiplies the texture by the vertex colour: a texel channel of 255 with a diffuse of 128 gives
// 128, and a white vertex leaves the image as it is. Shared by the 2D and 3D set-ups.
void SetStageZeroForImages() {
    SetStageStateCached(0, D3DTSS_TEXCOORDINDEX, 0);
    SetStageStateCached(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageStateCached(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetStageStateCached(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// The display-mode call shows one cleared frame; the scene the set-up's frame pump opened is
// closed first, so the program's first PumpFrame opens the first frame's scene.
void ClearAndPresentOnce(DWORD clearFlags) {
    GraphicsDeviceState& gd = GraphicsDevice();
    if (gd.sceneOpen) {
        gd.device->EndScene();
        gd.sceneOpen = false;
    }
    // Clears to plain 0 and not to the program's clear colour. Depth 1.0 is the far end, and
    // matters only when the flags include the depth buffer.
    gd.device->Clear(0, nullptr, clearFlags, 0, 1.0f, 0);
    gd.device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Mode 1 is full screen and mode 2 is windowed. Any other value is reported before a window is
// made.
bool EnterDisplayMode(int width, int height, int depth, int mode, unsigned char resizable) {
    if (mode != 1 && mode != 2) FailWithRuntimeError("Could not set graphic mode");
    const bool windowed = mode != 1;
    // The window comes first, because the device is created on the handle read from Shell() in the
    // next statement.
    CreateDXWindow(width, height, mode, resizable);
    return SUCCEEDED(CreateGraphicsDevice(Shell().window, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), depth, windowed));
}

}  // namespace

HRESULT CreateGraphicsDevice(HWND window, unsigned width, unsigned height, int depth,
                             bool windowed) {
    // Has to run before anything below is overwritten: the old device and interface pointers and
    // comInitialised are what a teardown needs to release the previous mode.
    ShutdownDevices();
    comInitialised = SUCCEEDED(CoInitialize(nullptr));

    GraphicsDeviceState& gd = GraphicsDevice();
    gd.modeWidth = width;
    gd.modeHeight = height;
    // Only 16 and 32 are kept; 0 or 24 becomes 16. GetScreenDepth reports this value, while the
    // formats below come from what the adapter accepts.
    gd.modeDepth = (depth == 16 || depth == 32) ? depth : 16;
    gd.windowed = windowed;

    gd.direct3D = Direct3DCreate9(31);
    if (!gd.direct3D) return E_FAIL;
    IDirect3D9* d3d = gd.direct3D;

    // Zeroed, so that a failed query leaves a zero format, which is D3DFMT_UNKNOWN, and not stack
    // contents.
    D3DDISPLAYMODE desktop = {};
    d3d->GetAdapterDisplayMode(0, &desktop);
    gd.desktopFormat = desktop.Format;
    gd.backBufferFormat = FirstBackBufferFormat(d3d);
    BuildDisplayModeList(d3d, gd.displayModes);
    D3DADAPTER_IDENTIFIER9 identifier = {};
    d3d->GetAdapterIdentifier(0, 0, &identifier);
    gd.adapterName = identifier.Description;
    gd.textureFormat = FirstTextureFormat(d3d, gd.desktopFormat);

    D3DPRESENT_PARAMETERS& pp = gd.presentParameters;
    // Starts again from zero so nothing from an earlier mode stays in the shared structure. The
    // fields not set below remain 0.
    pp = D3DPRESENT_PARAMETERS{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = windowed ? TRUE : FALSE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    if (windowed) {
        // Windowed mode ignores backBufferFormat, so an adapter that accepts no full-screen format
        // can still get this far with a usable format.
        pp.BackBufferFormat = gd.desktopFormat;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    } else {
        pp.BackBufferFormat = gd.backBufferFormat;
        pp.FullScreen_RefreshRateInHz = 0;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    }

    // CreateDevice fills gd.device directly. On failure the pointer is set to null again so that
    // later checks see no device, while the interface and COM stay until ReleaseGraphicsDevice.
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, VertexProcessingFor(d3d), &pp,
                                 &gd.device))) {
        gd.device = nullptr;
        return E_FAIL;
    }
    // The sink precedes the reapply calls, since those resend the cached states to the device that
    // was just made.
    SetStateSink(DeviceStateSink());
    // The caches outlive devices, and a new device starts from Direct3D's own defaults: give it
    // every cached state, so what the caches believe is what the device holds from the start.
    ReapplySamplerStates();
    ReapplyStageStates();
    ReapplyRenderStates();
    // Measured before the subsystems start, so whatever they allocate on the device is not missing
    // from the total.
    gd.totalTextureMemory = gd.device->GetAvailableTextureMem();
    gd.device->GetViewport(&gd.viewport);

    // Subsystems start only once the device exists and holds the cached states. PumpFrame follows
    // them and can leave a scene open, which ClearAndPresentOnce closes.
    StartDeviceSubsystems(window, ShellInstance());
    PumpFrame();
    return 0;
}

void FreeDisplayModeList() {
    GraphicsDevice().displayModes = std::vector<DisplayModeEntry>();
}

// The interface pointers are raw here, so each is released by hand and then set to null; a second
// call finds nothing to release. The device goes before the interface that created it.
void ReleaseGraphicsDevice() {
    GraphicsDeviceState& gd = GraphicsDevice();
    if (gd.device) gd.device->Release();
    if (gd.direct3D) gd.direct3D->Release();
    gd.device = nullptr;
    gd.direct3D = nullptr;
    gd.sceneOpen = false;
    // COM goes last, after everything made through it is released.
    if (comInitialised) CoUninitialize();
    comInitialised = false;
}

// Expects a created device. The orthographic projection makes one unit one pixel with the origin
// in the middle: a width of 800 spans x from -400 to 400. Depths from 1 to 100 are visible.
void PrepareScene2D() {
    const GraphicsDeviceState& gd = GraphicsDevice();
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, static_cast<float>(gd.modeWidth),
                      static_cast<float>(gd.modeHeight), 1.0f, 100.0f);
    SetStandardTransforms(projection);

    SetStageZeroForImages();
    // Point sampling without mipmaps keeps images drawn at their own size sharp, and clamping
    // stops the opposite edge of a texture from showing at a border.
    SetSamplerStateCached(D3DSAMP_MINFILTER, D3DTEXF_POINT);
    SetSamplerStateCached(D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    SetSamplerStateCached(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    SetSamplerStateCached(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    SetSamplerStateCached(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    SetRenderStateCached(D3DRS_DITHERENABLE, FALSE);
    // Without a depth test, what is drawn later covers what was drawn earlier.
    SetRenderStateCached(D3DRS_ZENABLE, FALSE);
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    // With the source factor below this is ordinary transparency: source times alpha plus
    // destination times (1 - alpha). At alpha 0.25 a source of 200 over 100 gives 50 + 75 = 125.
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);

    ClearAndPresentOnce(D3DCLEAR_TARGET);
}

void PrepareScene3D() {
    const GraphicsDeviceState& gd = GraphicsDevice();
    D3DXMATRIX projection;
    // The vertical field of view is in radians, 45 degrees here. Both sides of the ratio are cast
    // to float because integer division would turn 800 / 600 into 1 instead of 1.333.
    D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f,
                               static_cast<float>(gd.modeWidth) / static_cast<float>(gd.modeHeight),
                               1.0f, 1000.0f);
    SetStandardTransforms(projection);

    SetStageZeroForImages();
    SetSamplerStateCached(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    SetSamplerStateCached(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    // Stage 1 multiplies the result of stage 0 by a second texture, which is read through the
    // second set of texture coordinates.
    SetStageStateCached(1, D3DTSS_TEXCOORDINDEX, 1);
    SetStageStateCached(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageStateCached(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetStageStateCached(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStageStateCached(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetStageStateCached(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStageStateCached(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);

    SetRenderStateCached(D3DRS_DITHERENABLE, FALSE);
    SetRenderStateCached(D3DRS_ZENABLE, TRUE);
    SetRenderStateCached(D3DRS_LIGHTING, TRUE);
    SetRenderStateCached(D3DRS_AMBIENT, 0xFF808080);  // ambient light 128, 128, 128
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);

    // The depth buffer is cleared too, as the depth test is on from here; the 2D set-up clears
    // colour alone.
    ClearAndPresentOnce(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);

    gd.device->SetTexture(0, nullptr);
    // Switches the second stage off but leaves its arguments in place, so setting its colour
    // operation again is enough to bring it back.
    SetStageStateCached(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    gd.device->SetTexture(1, nullptr);
    // ResetScene3D runs here once the 3D scene exists.
}

// Names the depth that was asked for, not the stored one: 800, 600 and 24 read "800x600 24 mode"
// even though modeDepth holds 16.
EngineString DisplayModeFailureText(int width, int height, int depth) {
    return EngineString(
               "Could not set graphic mode. This app requires a video card capable to enter ") +
           IntToString(width) + "x" + IntToString(height) + " " + IntToString(depth) +
           " mode. Make also sure you have DirectX9.0 correctly installed.";
}

// Failure is reported through FailWithRuntimeError and not through the result, which is true on
// every return. The scene set-up comes second because it uses the device directly.
bool InitDisplay3D(int width, int height, int depth, int mode, unsigned char resizable) {
    if (!EnterDisplayMode(width, height, depth, mode, resizable))
        FailWithRuntimeError("Could not set graphic mode");
    PrepareScene3D();
    return true;
}

// Same path as InitDisplay3D, but the error text names the requested size and depth.
bool InitDisplay2D(int width, int height, int depth, int mode, unsigned char resizable) {
    if (!EnterDisplayMode(width, height, depth, mode, resizable))
        FailWithRuntimeError(DisplayModeFailureText(width, height, depth));
    PrepareScene2D();
    return true;
}
