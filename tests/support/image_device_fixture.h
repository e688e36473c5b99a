// The device every image test draws on: an 800 x 600 windowed 2D display mode (point filtering),
// plus small helpers to clear the screen, read pixels back and reach an image's record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ardelix/fonts.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "support/back_buffer_pixels.h"
#include "support/display_mode_fixture.h"
#include "images/image_record.h"
#include "images/buffer_surfaces.h"
#include "images/draw_target.h"
#include "images/render_target.h"
#include "support/test_pictures.h"

// One display mode for the whole program: every suite draws on the same device.
class ImageDevice : public DisplayModeSuite<800, 600, DisplayKind::TwoD, ModeLifetime::Program> {
protected:
    void SetUp() override {
        ASSERT_NE(D3DDevice(), nullptr);
        SetAutoCentreHandles(0);
        SetDrawTarget(BackBufferHandle());
        ClearTo(0xFF000000);
    }

    static void ClearTo(uint32_t argb) {
        SetClearColorARGB(argb);
        ClearScreen();
    }

    static int32_t LoadPicture(const std::vector<uint8_t>& file) {
        return LoadImageMemory(file.data(), static_cast<uint32_t>(file.size()));
    }

    // Back-buffer pixel without alpha.
    static uint32_t ScreenAt(int x, int y) { return ReadBackBuffer().At(x, y); }
};
