// What programs can ask about the device and display: screen size and depth, the display-mode
// list, adapter name, texture memory, viewport, scan line and vertical-blank waits.
#include "ardelix/graphics.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/sprite_batch.h"

namespace {

const DisplayModeEntry* ModeAt(unsigned index) {
    const std::vector<DisplayModeEntry>& modes = GraphicsDevice().displayModes;
    return index < modes.size() ? &modes[index] : nullptr;
}

// False when there is no device or it cannot report its raster position.
bool SampleVerticalBlank(bool& inBlank) {
    D3DRASTER_STATUS status = {};
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return false;
    const HRESULT result = device->GetRasterStatus(0, &status);
    if (FAILED(result)) {
        TraceFailedCall("GetRasterStatus", result, "WaitVerticalBlank");
        return false;
    }
    inBlank = status.InVBlank != FALSE;
    return true;
}

}  // namespace

int GetScreenWidth() {
    return static_cast<int>(GraphicsDevice().viewport.Width);
}
int GetScreenHeight() {
    return static_cast<int>(GraphicsDevice().viewport.Height);
}
int GetScreenDepth() {
    return GraphicsDevice().modeDepth;
}

unsigned GetDisplayModeCount() {
    return static_cast<unsigned>(GraphicsDevice().displayModes.size());
}

unsigned GetDisplayModeWidth(unsigned index) {
    const DisplayModeEntry* m = ModeAt(index);
    return m ? m->width : 0;
}

unsigned GetDisplayModeHeight(unsigned index) {
    const DisplayModeEntry* m = ModeAt(index);
    return m ? m->height : 0;
}

unsigned GetDisplayModeRefresh(unsigned index) {
    const DisplayModeEntry* m = ModeAt(index);
    return m ? m->refreshRate : 0;
}

int IsDisplayModeSupported(int width, int height, int depth) {
    return ListHasDisplayMode(GraphicsDevice().displayModes, width, height, depth);
}

EngineString GetAdapterName() {
    return GraphicsDevice().adapterName;
}

unsigned GetTotalTextureMemory() {
    return GraphicsDevice().totalTextureMemory;
}

unsigned GetFreeTextureMemory() {
    IDirect3DDevice9* device = D3DDevice();
    return device ? device->GetAvailableTextureMem() : 0;
}

long SetViewportRect(unsigned x, unsigned y, unsigned width, unsigned height) {
    GraphicsDeviceState& gd = GraphicsDevice();
    FlushSpriteBatch();  // sprites already drawn are clipped by the viewport they were drawn in
    gd.viewport = D3DVIEWPORT9{x, y, width, height, 0.0f, 1.0f};
    if (!gd.device) return D3DERR_INVALIDCALL;
    const HRESULT result = gd.device->SetViewport(&gd.viewport);
    if (FAILED(result)) TraceFailedCall("SetViewport", result, "SetViewportRect");
    return result;
}

unsigned GetScanLine() {
    D3DRASTER_STATUS status = {};
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return 0;
    const HRESULT result = device->GetRasterStatus(0, &status);
    if (FAILED(result)) TraceFailedCall("GetRasterStatus", result, "GetScanLine");
    return status.ScanLine;
}

// Spins (no sleeping) until count vertical blanks have begun and ended. Without a raster status
// to read there is nothing to wait for.
void WaitVerticalBlank(unsigned count) {
    bool sample = false;
    bool previous = false;
    if (!SampleVerticalBlank(sample)) return;
    for (unsigned n = 0; n < count; ++n) {
        while (!previous) {
            previous = sample;
            if (!SampleVerticalBlank(sample)) return;
        }
        while (previous) {
            previous = sample;
            if (!SampleVerticalBlank(sample)) return;
        }
    }
}
