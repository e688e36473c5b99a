// Storage for the device globals and the state sink that sends cached states to the device.
#include "graphics/device_state.h"

#include "graphics/state_cache.h"

GraphicsDeviceState& GraphicsDevice() {
    static GraphicsDeviceState state;
    return state;
}

namespace {

void DeviceRenderState(std::uint32_t state, std::uint32_t value) {
    if (IDirect3DDevice9* device = D3DDevice())
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

void DeviceStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
    if (IDirect3DDevice9* device = D3DDevice())
        device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
}

void DeviceSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value) {
    if (IDirect3DDevice9* device = D3DDevice())
        device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), value);
}

}  // namespace

StateSink DeviceStateSink() {
    return StateSink{DeviceRenderState, DeviceStageState, DeviceSamplerState};
}
