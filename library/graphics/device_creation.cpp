// The Direct3D 9 interface and device of a display mode: COM, the formats the adapter accepts, the
// display-mode list, the device itself with every cached state sent to it, and the device's own
// part of the teardown. Which subsystems start around it is the lifecycle table's business.
#include <d3dx9.h>

#include <string>

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/graphics_lifecycle.h"
#include "graphics/state_cache.h"

namespace {

constexpr const char* kTraceFunction = "CreateGraphicsDevice";

// True while this file owes COM one CoUninitialize. A repeated CoInitialize on the same thread
// returns S_FALSE, which counts as success and must be balanced too.
bool comInitialised = false;

// The order of kBackBufferFormats is the order of preference: the first accepted format wins. The
// display and the back buffer are tested with the same format, and for full screen only (the final
// FALSE).
D3DFORMAT FirstBackBufferFormat(IDirect3D9* d3d) {
    for (std::uint32_t f : kBackBufferFormats) {
        const D3DFORMAT format = static_cast<D3DFORMAT>(f);
        if (SUCCEEDED(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, format, format, FALSE)))
            return format;
    }
    return D3DFMT_UNKNOWN;
}

// Texture support depends on the display format in use, so the desktop format must be read before
// this is called.
D3DFORMAT FirstTextureFormat(IDirect3D9* d3d, D3DFORMAT desktop) {
    for (std::uint32_t f : kTextureFormats) {
        const D3DFORMAT format = static_cast<D3DFORMAT>(f);
        if (SUCCEEDED(
                d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop, 0, D3DRTYPE_TEXTURE, format)))
            return format;
    }
    return D3DFMT_UNKNOWN;
}

// Counts first so that the list is reserved once. The total is an upper bound: a mode that fails
// to enumerate is traced and skipped, and AddDisplayMode has the final say on what goes in.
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
            const HRESULT result = d3d->EnumAdapterModes(0, format, i, &mode);
            if (FAILED(result)) {
                TraceFailedCall("EnumAdapterModes", result, kTraceFunction, std::to_string(i));
                continue;
            }
            AddDisplayMode(list, DisplayModeEntry{mode.Width, mode.Height, mode.RefreshRate,
                                                  static_cast<std::uint32_t>(mode.Format)});
        }
    }
}

// Hardware processing needs both capabilities. caps starts zeroed, so if the query fills in
// nothing, both tests fail and software processing is chosen.
DWORD VertexProcessingFor(IDirect3D9* d3d) {
    D3DCAPS9 caps = {};
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    const bool hardware = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 &&
                          (caps.PrimitiveMiscCaps & D3DPMISCCAPS_CLIPTLVERTS) != 0;
    return hardware ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

}  // namespace

// Every failure returns E_FAIL and leaves COM and the interface as they stand. StopGraphicsDevice
// releases whatever was reached.
HRESULT CreateGraphicsDevice(HWND window, uint32_t width, uint32_t height, int32_t depth,
                             bool windowed) {
    const HRESULT com = CoInitialize(nullptr);
    comInitialised = SUCCEEDED(com);
    // A thread whose COM is already set up in another model says so; the device works all the same.
    if (!comInitialised && com != RPC_E_CHANGED_MODE)
        TraceFailedCall("CoInitialize", com, kTraceFunction);

    GraphicsDeviceState& gd = GraphicsDevice();
    gd.modeWidth = width;
    gd.modeHeight = height;
    // Any depth but 16 or 32 becomes 16, so 24 is stored as 16. The value is kept for queries and
    // trace text; the back-buffer format is not chosen from it.
    gd.modeDepth = (depth == 16 || depth == 32) ? depth : 16;
    gd.windowed = windowed;

    // Built from the stored depth, so a request for 800 by 600 at 24 in a window is traced as
    // "800x600x16 windowed".
    const std::string mode = std::to_string(width) + "x" + std::to_string(height) + "x" +
                             std::to_string(gd.modeDepth) +
                             (windowed ? " windowed" : " full screen");
    gd.direct3D.Reset(Direct3DCreate9(31));
    if (!gd.direct3D) {
        TraceFailure("Direct3DCreate9 gave no interface", kTraceFunction, mode);
        return E_FAIL;
    }
    IDirect3D9* d3d = gd.direct3D.Get();

    D3DDISPLAYMODE desktop = {};
    d3d->GetAdapterDisplayMode(0, &desktop);
    gd.desktopFormat = desktop.Format;
    gd.backBufferFormat = FirstBackBufferFormat(d3d);
    // Traced for full screen only, because a windowed device takes the desktop format instead.
    if (gd.backBufferFormat == D3DFMT_UNKNOWN && !windowed)
        TraceFailure("no back-buffer format the adapter accepts", kTraceFunction, mode);
    BuildDisplayModeList(d3d, gd.displayModes);
    D3DADAPTER_IDENTIFIER9 identifier = {};
    d3d->GetAdapterIdentifier(0, 0, &identifier);
    gd.adapterName = identifier.Description;
    gd.textureFormat = FirstTextureFormat(d3d, gd.desktopFormat);
    if (gd.textureFormat == D3DFMT_UNKNOWN)
        TraceFailure("no texture format the adapter accepts", kTraceFunction, mode);

    // A reference into the shared state, so the values the device was created with, including
    // changes CreateDevice writes back, stay available afterwards.
    D3DPRESENT_PARAMETERS& pp = gd.presentParameters;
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
        // A windowed back buffer follows the desktop, and presents at once instead of waiting for
        // the vertical blank.
        pp.BackBufferFormat = gd.desktopFormat;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    } else {
        pp.BackBufferFormat = gd.backBufferFormat;
        pp.FullScreen_RefreshRateInHz = 0;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    }

    const HRESULT created = d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, VertexProcessingFor(d3d),
                                              &pp, gd.device.Receive());
    if (FAILED(created)) {
        TraceFailedCall("CreateDevice", created, kTraceFunction, mode);
        gd.device.Reset();
        return E_FAIL;
    }
    // Set before the reapply calls, which need the new device's sink to send the cached states to.
    SetStateSink(DeviceStateSink());
    // The caches outlive devices, and a new device starts from Direct3D's own defaults: give it
    // every cached state, so what the caches believe is what the device holds from the start.
    ReapplySamplerStates();
    ReapplyStageStates();
    ReapplyRenderStates();
    // Taken before anything else is loaded onto the device, so it serves as the total that later
    // free-memory answers are compared with.
    gd.totalTextureMemory = gd.device->GetAvailableTextureMem();
    // GetScreenWidth and GetScreenHeight answer from this stored viewport, so it has to be
    // refreshed for each new device.
    gd.device->GetViewport(&gd.viewport);
    return 0;
}

// Assigns a new vector instead of calling clear, which would keep the storage. From then on the
// mode queries see a count of 0.
void StopDisplayModeList() {
    GraphicsDevice().displayModes = std::vector<DisplayModeEntry>();
}

// The device goes before the interface that made it. Clearing comInitialised at the end keeps a
// second call from uninitialising COM twice.
void StopGraphicsDevice() {
    GraphicsDeviceState& gd = GraphicsDevice();
    gd.device.Reset();
    gd.direct3D.Reset();
    gd.sceneOpen = false;
    // COM goes last, after everything made through it is released.
    if (comInitialised) CoUninitialize();
    comInitialised = false;
}
