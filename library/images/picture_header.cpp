// Header checks before decoding: D3DX reads only the header here, and the declared size is held
// against the device's texture limits and, for DDS, against the 32-bit size computation its
// reader does (up to 16 bytes per texel, twice that for a mip chain, six faces of a cube).
#include "images/picture_header.h"

#include <d3dx9.h>

#include <algorithm>

#include "core/failure_trace.h"
#include "graphics/device_state.h"

namespace {

// The widest texel D3DX's DDS reader sizes for (four 32-bit float channels), and the factor a full
// mip chain adds at most (each level a quarter of the one above).
constexpr uint64_t kMostBytesPerTexel = 16;
constexpr uint64_t kMipChainFactor = 2;

bool DeclaredSizeFits(const D3DXIMAGE_INFO& info, const char* function,
                      const std::string& subject) {
    D3DCAPS9 caps = {};
    if (!D3DDevice()) return false;
    const HRESULT result = D3DDevice()->GetDeviceCaps(&caps);
    if (FAILED(result)) {
        TraceFailedCall("GetDeviceCaps", result, function, subject);
        return false;
    }
    if (info.Width == 0 || info.Height == 0 || info.Width > caps.MaxTextureWidth ||
        info.Height > caps.MaxTextureHeight) {
        TraceFailure("picture size no texture of the device can hold", function, subject);
        return false;
    }
    if (info.ImageFileFormat != D3DXIFF_DDS) return true;
    const uint64_t faces = info.ResourceType == D3DRTYPE_CUBETEXTURE ? 6 : 1;
    const uint64_t bytes = uint64_t{info.Width} * info.Height * std::max<uint32_t>(1, info.Depth) *
                           faces * kMostBytesPerTexel * kMipChainFactor;
    if (bytes > 0xFFFFFFFFull) {
        TraceFailure("DDS size past what its reader can compute", function, subject);
        return false;
    }
    return true;
}

}  // namespace

bool PictureMemoryLoadable(const void* data, uint32_t size, const char* function,
                           const std::string& subject) {
    D3DXIMAGE_INFO info = {};
    if (data == nullptr || size == 0) {
        TraceFailure("no picture bytes", function, subject);
        return false;
    }
    const HRESULT result = D3DXGetImageInfoFromFileInMemory(data, size, &info);
    if (FAILED(result)) {
        TraceFailedCall("D3DXGetImageInfoFromFileInMemory", result, function, subject);
        return false;
    }
    return DeclaredSizeFits(info, function, subject);
}

bool PictureFileLoadable(const char* path, const char* function) {
    D3DXIMAGE_INFO info = {};
    const HRESULT result = D3DXGetImageInfoFromFileA(path, &info);
    if (FAILED(result)) {
        TraceFailedCall("D3DXGetImageInfoFromFileA", result, function, path);
        return false;
    }
    return DeclaredSizeFits(info, function, path);
}
