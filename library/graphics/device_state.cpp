// Storage for the device globals and the state sink that sends cached states to the device.
#include "graphics/device_state.h"

#include <string>

#include "core/failure_trace.h"
#include "graphics/state_cache.h"

// One function-local static, built on the first call, holds the device state, and every caller
// gets a reference to that same object. The three functions after it are the parts of the
// StateSink. Each asks for the current device on every call instead of keeping a pointer, so a
// sink works on after the device is replaced and does nothing while there is none. They return
// nothing: a failed call is traced, and the caller does not learn of it.
GraphicsDeviceState& GraphicsDevice() {
    static GraphicsDeviceState state;
    return state;
}

namespace {

// The subject names the state by its number, as the device's headers list them.
void DeviceRenderState(std::uint32_t state, std::uint32_t value) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    const HRESULT result = device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
    if (FAILED(result))
        TraceFailedCall("SetRenderState", result, "SetRenderStateCached", std::to_string(state));
}

void DeviceStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    const HRESULT result =
        device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
    // The subject joins both numbers: stage 1 with state 4 is traced as "1/4".
    if (FAILED(result))
        TraceFailedCall("SetTextureStageState", result, "SetStageStateCached",
                        std::to_string(stage) + "/" + std::to_string(state));
}

void DeviceSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    const HRESULT result =
        device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), value);
    if (FAILED(result))
        TraceFailedCall("SetSamplerState", result, "SetSamplerStateCached",
                        std::to_string(sampler) + "/" + std::to_string(state));
}

}  // namespace

StateSink DeviceStateSink() {
    // Order matters: the stage and sampler functions have the same signature, so swapping them
    // would still compile.
    return StateSink{DeviceRenderState, DeviceStageState, DeviceSamplerState};
}
