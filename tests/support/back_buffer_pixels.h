// Reads the device's back buffer into memory (through a system-memory copy) so tests can check
// exactly which pixels a draw covered.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "graphics/device_state.h"

// Copies the device's current frame into a plain array that can be asked about by pixel.
// ReadBackBuffer fills width, height and argb together, rows packed without padding, or returns an
// empty result when there is no device or the copy cannot be made or locked. Covered then finds
// nothing, while At checks no bounds and needs coordinates inside the picture.
struct BackBufferPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;

    std::uint32_t At(int x, int y) const {
        return argb[static_cast<size_t>(y) * width + x] & 0x00FFFFFFu;
    }

    // Every pixel whose colour (alpha ignored) differs from background.
    std::set<std::pair<int, int>> Covered(std::uint32_t background = 0) const {
        std::set<std::pair<int, int>> covered;
        // The background loses its alpha as At's pixels do, so 0xFF000000 on screen equals the
        // default 0.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != (background & 0x00FFFFFFu)) covered.insert({x, y});
        return covered;
    }
};

inline BackBufferPixels ReadBackBuffer() {
    BackBufferPixels result;
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return result;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    if (!back) return result;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source.
    device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                        &copy, nullptr);
    if (copy && SUCCEEDED(device->GetRenderTargetData(back, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            result.width = static_cast<int>(desc.Width);
            result.height = static_cast<int>(desc.Height);
            result.argb.resize(static_cast<size_t>(result.width) * result.height);
            for (int y = 0; y < result.height; ++y) {
                // Pitch is in bytes and may exceed width * 4, so rows are stepped through a byte
                // pointer.
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
                for (int x = 0; x < result.width; ++x)
                    result.argb[static_cast<size_t>(y) * result.width + x] = row[x];
            }
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    // GetBackBuffer added a reference; while one is held, the device cannot be reset.
    back->Release();
    return result;
}
