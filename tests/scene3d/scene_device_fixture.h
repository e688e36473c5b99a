// The device the scene tests draw on: a 320 x 240 windowed 3D display mode entered once, a clean
// scene for every test, the examples' BMP writer for textures, and projection of world points to
// the pixels where the device should draw them.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <d3dx9.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ardelix/graphics.h"
#include "ardelix/scene3d.h"
#include "support/back_buffer_pixels.h"
#include "support/display_mode_fixture.h"
#include "graphics/device_state.h"
#include "graphics/state_cache.h"
#include "scene3d/scene3d_lifecycle.h"
#include "scene3d/scene_records.h"

// The BMP writer the 3D example uses too (examples/, on every test's include path).
#include "bmp_file.h"

constexpr int kSceneWidth = 320;
constexpr int kSceneHeight = 240;

class SceneDevice : public DisplayModeSuite<kSceneWidth, kSceneHeight, DisplayKind::ThreeD,
                                            ModeLifetime::Program> {
protected:
    void SetUp() override {
        ASSERT_NE(D3DDevice(), nullptr);
        StopScene3D();  // every test starts without entities or terrains
        StopTerrains();
        ResetSceneDefaults();
        SetClearColorARGB(0xFF000000);
        ClearScreen();
    }

    void TearDown() override {
        StopScene3D();
        StopTerrains();
    }

    // The states and transforms a fresh 3D display mode has.
    static void ResetSceneDefaults() {
        SetTextureFolder("");
        SetSurfaceDepthTest(1);
        SetRenderStateCached(D3DRS_ZENABLE, 1);
        SetRenderStateCached(D3DRS_ZWRITEENABLE, 1);
        SetRenderStateCached(D3DRS_LIGHTING, 1);
        SetAmbientColour(128, 128, 128);
        SetProjectionRange(1.0f, 1000.0f);
        const D3DMATRIX identity = ToDeviceMatrix(IdentityMatrix());
        D3DDevice()->SetTransform(D3DTS_WORLD, &identity);
        D3DDevice()->SetTransform(D3DTS_VIEW, &identity);
    }

    static Mat4 DeviceTransform(D3DTRANSFORMSTATETYPE which) {
        D3DMATRIX m;
        D3DDevice()->GetTransform(which, &m);
        return FromDeviceMatrix(m);
    }

    // Where the device's current view and projection put a world point, in pixels.
    static POINT ProjectToPixel(Vec3 world) {
        const Vec3 ndc = TransformCoord(
            world, Multiply(DeviceTransform(D3DTS_VIEW), DeviceTransform(D3DTS_PROJECTION)));
        return {static_cast<LONG>((ndc.x + 1.0f) * 0.5f * kSceneWidth),
                static_cast<LONG>((1.0f - ndc.y) * 0.5f * kSceneHeight)};
    }

    static uint32_t PixelAt(const BackBufferPixels& pixels, POINT p) {
        return pixels.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

inline int Red(uint32_t rgb) {
    return static_cast<int>((rgb >> 16) & 0xFF);
}
inline int Green(uint32_t rgb) {
    return static_cast<int>((rgb >> 8) & 0xFF);
}
inline int Blue(uint32_t rgb) {
    return static_cast<int>(rgb & 0xFF);
}
