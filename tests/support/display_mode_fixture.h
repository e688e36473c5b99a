// The display mode a Windows suite runs in, entered in one place instead of by each test file: a
// windowed, fixed-size window at the suite's own size, in 2D or 3D, 32 bits deep. Suites derive
// their fixture from DisplayModeSuite; a test that enters a mode itself uses EnterTestDisplayMode.
#pragma once

#include <gtest/gtest.h>

#include "ardelix/graphics.h"
#include "graphics/device_state.h"

enum class DisplayKind { TwoD, ThreeD };

struct TestDisplayMode {
    int width;
    int height;
    DisplayKind kind;
};

// Enters the mode as a program would (a mode already entered is shut down first), windowed and
// not resizable at 32 bits, the depth of the headless display the tests run on.
inline bool EnterTestDisplayMode(const TestDisplayMode& mode) {
    constexpr int kDepth = 32, kWindowed = 2;
    return mode.kind == DisplayKind::ThreeD
               ? InitDisplay3D(mode.width, mode.height, kDepth, kWindowed, 0)
               : InitDisplay2D(mode.width, mode.height, kDepth, kWindowed, 0);
}

enum class ModeLifetime {
    Suite,    // entered before the suite's first test and shut down after its last
    Program,  // entered by the first suite that finds no device; later suites draw on it too
};

template <int Width, int Height, DisplayKind Kind, ModeLifetime Lifetime = ModeLifetime::Suite>
class DisplayModeSuite : public ::testing::Test {
protected:
    static constexpr TestDisplayMode kMode = {Width, Height, Kind};

    static void SetUpTestSuite() {
        if (Lifetime == ModeLifetime::Program && D3DDevice()) return;
        ASSERT_TRUE(EnterTestDisplayMode(kMode));
    }
    static void TearDownTestSuite() {
        if (Lifetime == ModeLifetime::Suite) ShutdownDevices();
    }

    // The suite's mode entered once more, for tests of what entering a mode ends.
    static bool EnterModeAgain() { return EnterTestDisplayMode(kMode); }
};
