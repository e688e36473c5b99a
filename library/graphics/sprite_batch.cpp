// The sprite batch on the device: one pending run of quads (see sprite_gathering.h) with a
// reference on its texture, so a texture released meanwhile (an image deleted, a frame reloaded)
// still draws what was asked. Cached-state changes reach it through the state cache's hook.
#include "graphics/sprite_batch.h"

#include "core/com_owner.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/graphics_lifecycle.h"
#include "graphics/sprite_gathering.h"
#include "graphics/state_cache.h"

namespace {

struct SpriteBatch {
    SpriteGatherer run;
    ComOwner<IDirect3DTexture9> texture;
    bool enabled = true;
    bool sending = false;  // the states a run sets around its call must not send it again
};

SpriteBatch& Batch() {
    static SpriteBatch batch;
    return batch;
}

void DrawQuadAlone(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                   const ScreenVertex (&quad)[4], bool opaque) {
    if (opaque) SetRenderStateCached(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, texture);
    DrawScreenVertices(D3DPT_TRIANGLESTRIP, 2, quad);
    device->SetTexture(0, nullptr);
    if (opaque) SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
}

void SendRun(SpriteBatch& batch) {
    IDirect3DDevice9* device = D3DDevice();
    const std::uint32_t quads = batch.run.QuadCount();
    if (!device) return;
    ReleaseTextureStages();
    // Blending goes off and on around the run exactly as it would around each of its quads.
    if (batch.run.Key().opaque) SetRenderStateCached(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, batch.texture.Get());
    device->SetFVF(kScreenVertexFvf);
    const HRESULT result = device->DrawIndexedPrimitiveUP(
        D3DPT_TRIANGLELIST, 0, quads * 4, quads * 2, SpriteQuadIndices(), D3DFMT_INDEX16,
        batch.run.Vertices(), sizeof(ScreenVertex));
    if (FAILED(result)) TraceFailedCall("DrawIndexedPrimitiveUP", result, "FlushSpriteBatch");
    device->SetTexture(0, nullptr);
    if (batch.run.Key().opaque) SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
}

}  // namespace

void FlushSpriteBatch() {
    SpriteBatch& batch = Batch();
    if (batch.sending || batch.run.Empty()) return;
    batch.sending = true;
    SendRun(batch);
    batch.run.Clear();
    batch.texture.Reset();
    batch.sending = false;
}

void DrawSpriteQuad(IDirect3DTexture9* texture, const ScreenVertex (&quad)[4], bool opaque) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device || !texture) return;
    SpriteBatch& batch = Batch();
    if (!batch.enabled) {
        DrawQuadAlone(device, texture, quad, opaque);
        return;
    }
    const SpriteRunKey key{texture, opaque};
    if (!batch.run.Accepts(key)) FlushSpriteBatch();
    if (batch.run.Empty()) {
        // Installed with the first run: until then there is nothing a state change must send.
        SetStateChangeHook(FlushSpriteBatch);
        texture->AddRef();
        batch.texture.Reset(texture);
    }
    batch.run.Add(key, quad);
}

void SetSpriteBatching(bool enabled) {
    FlushSpriteBatch();
    Batch().enabled = enabled;
}

bool SpriteBatchingEnabled() {
    return Batch().enabled;
}

uint32_t PendingSpriteQuads() {
    return Batch().run.QuadCount();
}

void InvalidateSpriteBatchDeviceObjects() {
    FlushSpriteBatch();
}

void UpdateSpriteBatch() {
    FlushSpriteBatch();
}

void StopSpriteBatch() {
    // The display mode ends: what was not shown is dropped, and the texture with it, before the
    // images and the device go.
    Batch().run.Clear();
    Batch().texture.Reset();
}
