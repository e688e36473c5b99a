// The process-wide texture cache: one texture per file name, counted per holder (each surface
// stage that shows it). A name that failed to load is remembered as having no texture.
#include <d3dx9.h>

#include <map>

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "scene3d/scene_records.h"

namespace {

struct TextureCache {
    std::map<EngineString, ComOwner<IDirect3DTexture9>> byName;
    std::map<IDirect3DTexture9*, int32_t> counts;
};

TextureCache& Cache() {
    // Lives for the whole process and is never destroyed, so surfaces freed late still find it.
    static TextureCache& cache = *new TextureCache;
    return cache;
}

}  // namespace

IDirect3DTexture9* AcquireTexture(const EngineString& name, const char* function) {
    TextureCache& cache = Cache();
    auto found = cache.byName.find(name);
    if (found != cache.byName.end()) {
        IDirect3DTexture9* texture = found->second.Get();
        if (texture) ++cache.counts[texture];
        return texture;
    }
    ComOwner<IDirect3DTexture9> texture;
    if (IDirect3DDevice9* device = D3DDevice()) {
        const HRESULT result = D3DXCreateTextureFromFileA(device, name.c_str(), texture.Receive());
        if (FAILED(result))
            TraceFailedCall("D3DXCreateTextureFromFileA", result, function, name.c_str());
    }
    IDirect3DTexture9* raw = texture.Get();
    cache.byName.emplace(name, std::move(texture));
    if (raw) cache.counts[raw] = 1;
    return raw;
}

void RetainTexture(IDirect3DTexture9* texture) {
    auto found = Cache().counts.find(texture);
    if (found != Cache().counts.end()) ++found->second;
}

void ReleaseTexture(IDirect3DTexture9* texture) {
    TextureCache& cache = Cache();
    auto found = cache.counts.find(texture);
    if (found == cache.counts.end() || --found->second > 0) return;
    cache.counts.erase(found);
    for (auto it = cache.byName.begin(); it != cache.byName.end(); ++it) {
        if (it->second.Get() == texture) {
            cache.byName.erase(it);  // the owner releases the texture
            return;
        }
    }
}

int32_t TextureHolderCount(IDirect3DTexture9* texture) {
    auto found = Cache().counts.find(texture);
    return found == Cache().counts.end() ? 0 : found->second;
}
