// Drawing a movie's picture: an opaque quad of the image's first texture with the texture turned
// upside down, because movie frames are stored bottom row first (an ordinary image draw would
// show them upside down).
#include "ardelix/movies.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/state_cache.h"
#include "images/image_record.h"

namespace {

float Trunc(float value) {
    return static_cast<float>(static_cast<int32_t>(value));
}

}  // namespace

void DrawMoviePicture(int32_t movie, int32_t x, int32_t y) {
    const ImageRecord* record = LookupImage(movie);
    IDirect3DDevice9* device = D3DDevice();
    if (!record || !device || record->textures.empty() || !record->textures[0]) return;
    EnsureSceneBegun();
    const float left = Trunc(static_cast<float>(x) - record->handleX);
    const float top = Trunc(static_cast<float>(y) - record->handleY);
    const float right = Trunc(left + record->width);
    const float bottom = Trunc(top + record->height);
    // Half a pixel up and left, as for every image draw: pixel centres then meet texel centres.
    const float l = left - 0.5f, t = top - 0.5f, r = right - 0.5f, b = bottom - 0.5f;
    const ScreenVertex quad[4] = {
        ScreenVertex(l, b, 0.0f, 0.0f, record->tint),
        ScreenVertex(l, t, 0.0f, record->vMax, record->tint),
        ScreenVertex(r, b, record->uMax, 0.0f, record->tint),
        ScreenVertex(r, t, record->uMax, record->vMax, record->tint),
    };
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, FALSE);
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    SetSamplerStateCached(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    SetSamplerStateCached(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTexture(0, record->textures[0].Get());
    DrawScreenVertices(D3DPT_TRIANGLESTRIP, 2, quad);
    device->SetTexture(0, nullptr);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
}
