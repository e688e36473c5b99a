// The sprite batch on a real device: a mixed scene (blended, tinted, faded, opaque, scaled and
// filtered images, regions, strip frames, tiling, wrapping, primitives and text in between, a
// render image as target and as source) gives the same pixels batched and unbatched; runs gather
// what they may and are sent before everything that could observe or change them.
#include "support/image_device_fixture.h"

#include <functional>
#include <set>

#include "ardelix/shell.h"
#include "graphics/sprite_batch.h"
#include "graphics/state_cache.h"
#include "runtime/lifecycle.h"

namespace {

// A picture whose every texel differs, with alpha running from transparent to opaque.
uint32_t Graded(int x, int y) {
    return static_cast<uint32_t>(x * 8 + 7) << 24 | static_cast<uint32_t>(x * 8) << 16 |
           static_cast<uint32_t>(y * 8) << 8 | 0x40u;
}

int32_t Load(const std::vector<uint8_t>& file) {
    return LoadImageMemory(file.data(), static_cast<uint32_t>(file.size()));
}

struct Pictures {
    int32_t graded = 0, strip = 0, tile = 0, canvas = 0;
    Pictures() {
        graded = Load(MakeTga(32, 32, Graded));
        const std::vector<uint8_t> stripFile = MakeTga(64, 16, [](int x, int y) {
            return 0xC0000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 16);
        });
        strip = LoadImageStripMemory(stripFile.data(), static_cast<uint32_t>(stripFile.size()), 16,
                                     16, 0, 4);
        tile = Load(
            MakeTga(24, 20, [](int x, int y) { return (x + y) % 3 ? 0x60FFFF00u : 0x00000000u; }));
        canvas = CreateRenderImage(64, 48);
    }
    ~Pictures() {
        for (int32_t image : {graded, strip, tile, canvas})
            DeleteImage(image);
    }
};

struct Rendered {
    BackBufferPixels screen;
    std::vector<uint32_t> canvas;
};

std::vector<uint32_t> RenderImagePixels(int32_t image) {
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* copy = RenderSurfaceCopy(*LookupImage(image)->renderTarget, "test");
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (copy && SUCCEEDED(copy->GetDesc(&desc)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
            pixels.insert(pixels.end(), row, row + desc.Width);
        }
        copy->UnlockRect();
    }
    if (copy) copy->Release();
    return pixels;
}

// Draws the scene from a known state; with batching on it also checks that runs did gather.
Rendered DrawMixedScene(bool batched) {
    SetSpriteBatching(batched);
    SetTextureFilterMode(0);
    SetDrawTarget(BackBufferHandle());
    SetClearColorARGB(0xFF102030);
    ClearScreen();
    Pictures p;

    // A render image as target: sprites, a primitive and sprites again, all into its own scene.
    SetDrawTarget(p.canvas);
    for (int i = 0; i < 6; ++i)
        DrawImageFrame(p.graded, i * 7 - 4, i * 5, 0);
    SetDrawColorARGB(0x8000FF00);
    DrawRectangle(10, 10, 30, 20, 1);
    DrawImageRegion(p.graded, 30, 20, 4, 4, 20, 20, 0);
    SetDrawTarget(BackBufferHandle());

    // Overlapping blended sprites with a new tint and alpha each: one run, order decides colours.
    for (int i = 0; i < 60; ++i) {
        SetImageTint(p.graded, (i * 37) % 256, (i * 91) % 256, 255 - i * 4);
        SetImageAlpha(p.graded, 80 + i * 2);
        DrawImageFrame(p.graded, 10 + i * 9, 10 + (i % 7) * 5, 0);
    }
    if (batched) {
        EXPECT_EQ(PendingSpriteQuads(), 60u) << "tint and alpha changes stay in one run";
    }
    SetImageTint(p.graded, 255, 255, 255);
    SetImageAlpha(p.graded, 255);

    SetDrawColorARGB(0x80FF00FF);
    DrawRectangle(40, 20, 200, 30, 1);
    // Each primitive and text drawn right after queued sprites that it overlaps.
    DrawImageFrame(p.graded, 50, 25, 0);
    DrawLine(0, 45, 700, 60);
    DrawImageFrame(p.graded, 40, 30, 0);
    DrawImageFrame(p.graded, 70, 28, 0);
    DrawTextAt(30, 35, "Batch 1234567890", 0, 0);
    DrawImageFrame(p.graded, 60, 30, 0);
    DrawEllipse(50, 20, 60, 40, 0);
    DrawImageFrame(p.graded, 90, 25, 0);
    DrawPoint(100, 30);

    // Strip frames (a texture each), opaque and blended draws of one texture interleaved.
    for (int f = 0; f < 4; ++f)
        DrawImageFrame(p.strip, 300 + f * 12, 80 + f * 3, f);
    for (int i = 0; i < 6; ++i) {
        if (i % 2) {
            DrawImageFrameOpaque(p.graded, 400 + i * 20, 80, 0);
        } else {
            DrawImageFrame(p.graded, 400 + i * 20, 90, 0);
        }
    }
    DrawImageRegionOpaque(p.graded, 560, 80, 8, 0, 16, 24, 0);

    // Scaled, with point and then bilinear filtering; tiled over the screen; wrapped.
    SetImageSize(p.graded, 70, 45);
    DrawImageFrame(p.graded, 20, 130, 0);
    SetTextureFilterMode(1);
    DrawImageFrame(p.graded, 100, 130, 0);
    DrawImageFrame(p.graded, 130, 150, 0);
    SetTextureFilterMode(0);
    SetImageSize(p.graded, 32, 32);
    TileImageFrame(p.tile, 5, -3, 0);
    if (batched) {
        EXPECT_GT(PendingSpriteQuads(), 1000u) << "the whole tiling in one run";
    }
    DrawImageWrapped(p.graded, 300, 200, 11, 7, 0);
    DrawImageWrapped(p.graded, 340, 200, -5, 0, 0);

    // The render image as source, between sprites of another texture.
    DrawImageFrame(p.graded, 600, 300, 0);
    DrawImageFrame(p.canvas, 610, 310, 0);
    DrawImageFrameOpaque(p.canvas, 680, 310, 0);
    DrawImageFrame(p.graded, 620, 320, 0);

    Rendered result;
    result.canvas = RenderImagePixels(p.canvas);
    result.screen = ReadBackBuffer();
    SetSpriteBatching(true);
    return result;
}

class SpriteBatch : public ImageDevice {
protected:
    void TearDown() override { SetSpriteBatching(true); }
};

TEST_F(SpriteBatch, MixedSceneGivesTheSamePixelsBatchedAndUnbatched) {
    const Rendered unbatched = DrawMixedScene(false);
    const Rendered batched = DrawMixedScene(true);
    ASSERT_EQ(unbatched.screen.argb.size(), 800u * 600u);
    ASSERT_EQ(batched.screen.argb.size(), unbatched.screen.argb.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < batched.screen.argb.size(); ++i) {
        if (batched.screen.argb[i] == unbatched.screen.argb[i]) continue;
        if (differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at (" << first % 800 << ", " << first / 800
                             << "): " << std::hex << batched.screen.argb[first] << " batched, "
                             << unbatched.screen.argb[first] << " unbatched";
    ASSERT_FALSE(unbatched.canvas.empty());
    EXPECT_EQ(batched.canvas, unbatched.canvas) << "the render image's own picture";
    // The comparison means something only if the scene is rich.
    const std::set<uint32_t> colours(batched.screen.argb.begin(), batched.screen.argb.end());
    EXPECT_GT(colours.size(), 500u);
}

TEST_F(SpriteBatch, PendingRunIsSentBeforeWhatCouldObserveOrChangeIt) {
    Pictures p;
    const int32_t other = Load(SolidTga(8, 8, 0xFF00FF00));
    struct Case {
        const char* what;
        std::function<void()> operation;
        uint32_t pendingAfter;  // 0: the run was sent; otherwise what remains queued
    };
    const Case cases[] = {
        {"clear", [] { ClearScreen(); }, 0},
        {"point", [] { DrawPoint(1, 1); }, 0},
        {"rectangle", [] { DrawRectangle(1, 1, 4, 4, 0); }, 0},
        {"text", [] { DrawTextAt(1, 1, "x", 0, 0); }, 0},
        {"back buffer as target", [] { SetDrawTarget(BackBufferHandle()); }, 0},
        {"render image as target",
         [&] {
             SetDrawTarget(p.canvas);
             SetDrawTarget(BackBufferHandle());
         },
         0},
        {"screen pixel read", [] { ReadBufferPixel(1, 1, BackBufferHandle()); }, 0},
        {"render image pixel read", [&] { ReadBufferPixel(1, 1, p.canvas); }, 0},
        {"image lock",
         [&] {
             LockDrawBuffer(p.graded);
             UnlockDrawBuffer(p.graded);
         },
         0},
        {"frame written", [&] { WriteImagePixels(p.tile, std::vector<uint32_t>(480).data(), 0); },
         0},
        {"buffer transfer", [&] { BlitBufferRect(0, 0, 8, 8, 0, 0, BackBufferHandle(), p.canvas); },
         0},
        {"viewport", [] { SetViewportRect(0, 0, 800, 600); }, 0},
        {"cached state changed", [] { SetTextureFilterMode(1), SetTextureFilterMode(0); }, 0},
        {"end of frame", [] { PresentFrame(); }, 0},
        {"next frame pumped", [] { PumpFrame(); }, 0},
        {"device lost",
         [] {
             InvalidateDeviceObjects();
             RestoreDeviceObjects();
         },
         0},
        {"other texture", [&] { DrawImageFrame(other, 1, 1, 0); }, 1},
        {"same texture opaque", [&] { DrawImageFrameOpaque(p.graded, 1, 1, 0); }, 1},
        // What leaves the run alone: it changes nothing the queued quads depend on.
        {"same texture", [&] { DrawImageFrame(p.graded, 1, 1, 0); }, 4},
        {"tint and size",
         [&] {
             SetImageTint(p.graded, 1, 2, 3);
             SetImageSize(p.graded, 16, 16);
         },
         3},
        {"unchanged state", [] { SetRenderStateCached(D3DRS_LIGHTING, FALSE); }, 3},
        {"measuring text", [] { MeasureTextWidth("abc"); }, 3},
        {"box collision", [&] { ImageBoxesOverlap(p.graded, 0, 0, other, 4, 4); }, 3},
    };
    for (const Case& c : cases) {
        EnsureSceneBegun();
        SetImageSize(p.graded, 32, 32);
        for (int i = 0; i < 3; ++i)
            DrawImageFrame(p.graded, i * 10, 0, 0);
        ASSERT_EQ(PendingSpriteQuads(), 3u) << c.what;
        c.operation();
        EXPECT_EQ(PendingSpriteQuads(), c.pendingAfter) << c.what;
        FlushSpriteBatch();
        SetDrawTarget(BackBufferHandle());
    }
    DeleteImage(other);
}

TEST_F(SpriteBatch, QueuedSpriteOutlivesItsDeletedImage) {
    const int32_t image = Load(SolidTga(8, 8, 0xFFFF8000));
    DrawImageFrame(image, 20, 20, 0);
    ASSERT_EQ(PendingSpriteQuads(), 1u);
    DeleteImage(image);
    EXPECT_EQ(ReadBufferPixel(23, 23, BackBufferHandle()), 0xFFFF8000u);
}

}  // namespace
