// Header checks before decoding: D3DX reads only the header here, and the declared size is held
// against the device's texture limits and, for DDS, against the 32-bit size computation its
// reader does (up to 16 bytes per texel, twice that for a mip chain, six faces of a cube).
#include "images/picture_header.h"

#include <d3dx9.h>

#include <algorithm>

#include "graphics/device_state.h"

namespace {

// The widest texel D3DX's DDS reader sizes for (four 32-bit float channels), and the factor a full
// mip chain adds at most (each level a quarter of the one above).
constexpr uint64_t kMostBytesPerTexel = 16;
constexpr uint64_t kMipChainFactor = 2;

bool DeclaredSizeFits(const D3DXIMAGE_INFO& info) {
    D3DCAPS9 caps = {};
    if (!D3DDevice() || FAILED(D3DDevice()->GetDeviceCaps(&caps))) return false;
    if (info.Width == 0 || info.Height == 0 || info.Width > caps.MaxTextureWidth ||
        info.Height > caps.MaxTextureHeight)
        return false;
    if (info.ImageFileFormat != D3DXIFF_DDS) return true;
    const uint64_t faces = info.ResourceType == D3DRTYPE_CUBETEXTURE ? 6 : 1;
    const uint64_t bytes = uint64_t{info.Width} * info.Height * std::max<uint32_t>(1, info.Depth) *
                           faces * kMostBytesPerTexel * kMipChainFactor;
    return bytes <= 0xFFFFFFFFull;
}

}  // namespace

bool PictureMemoryLoadable(const void* data, uint32_t size) {
    D3DXIMAGE_INFO info = {};
    return data != nullptr && size > 0 &&
           SUCCEEDED(D3DXGetImageInfoFromFileInMemory(data, size, &info)) && DeclaredSizeFits(info);
}

bool PictureFileLoadable(const char* path) {
    D3DXIMAGE_INFO info = {};
    return SUCCEEDED(D3DXGetImageInfoFromFileA(path, &info)) && DeclaredSizeFits(info);
}
