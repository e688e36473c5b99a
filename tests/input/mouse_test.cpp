// Mouse queries over injected DirectInput readings: button bits, wheel total, the mask test and
// the one click latch that all masks share.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "ardelix/input.h"
#include "input/mouse_state.h"

namespace {

// Applies hand-made readings to the shared MouseTracker, without any device, and checks the
// queries on it. Frame repeats the order of a real frame, clearing the button bits before the
// reading is applied, so what a query sees comes from the latest reading, apart from the wheel
// total and the click latch, which carry over. The fixture resets the tracker on both sides of a
// test for that reason.
MouseReading Reading(int32_t dx, int32_t dy, int32_t wheel, std::vector<int> heldButtons) {
    MouseReading reading{};
    reading.deltaX = dx;
    reading.deltaY = dy;
    reading.deltaWheel = wheel;
    for (int b : heldButtons)
        reading.buttons[b] = 0x80;
    return reading;
}

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override { mouse = MouseTracker{}; }
    void TearDown() override { mouse = MouseTracker{}; }
    // One frame as the pump sees it: buttons cleared, then the new reading applied.
    void Frame(const MouseReading& reading) {
        ClearMouseButtons();
        ApplyMouseReading(mouse, reading);
    }
    MouseTracker& mouse = Mouse();
};

TEST_F(MouseTest, ReadingGivesDeltasAndButtonBitsFromTheHighBitOfEachByte) {
    MouseReading reading = Reading(-5, 7, 120, {0, 2, 7});
    reading.buttons[1] = 0x7F;  // only bit 0x80 means held
    Frame(reading);
    EXPECT_EQ(GetMouseDeltaX(), -5);
    EXPECT_EQ(GetMouseDeltaY(), 7);
    EXPECT_EQ(GetMouseDeltaWheel(), 120);
    // Bytes 0, 2 and 7 give 1 + 4 + 128 = 0x85. Byte 1 holds 0x7F, without the high bit, and adds
    // nothing.
    EXPECT_EQ(GetMouseButtons(), 0x85);
    Frame(Reading(0, 0, 0, {}));
    EXPECT_EQ(GetMouseButtons(), 0) << "bits are rebuilt every frame, not accumulated";
}

TEST_F(MouseTest, WheelTotalSumsEveryFrameAndWrapsLikeA32BitCounter) {
    Frame(Reading(0, 0, 120, {}));
    Frame(Reading(0, 0, 240, {}));
    Frame(Reading(0, 0, -120, {}));
    EXPECT_EQ(GetMouseWheelTotal(), 240);
    mouse.wheelTotal = INT_MAX;
    Frame(Reading(0, 0, 1, {}));
    // Signed overflow is undefined in C++, so the sum has to be formed on unsigned values for
    // INT_MAX + 1 to come out as INT_MIN.
    EXPECT_EQ(GetMouseWheelTotal(), INT_MIN);
}

TEST_F(MouseTest, IsMouseDownNeedsEveryBitOfTheMask) {
    struct Case {
        std::vector<int> held;
        int32_t mask;
        int32_t expected;
    };
    // Mask 0 asks for no button, so it is met even when nothing is held.
    const Case cases[] = {
        {{0, 1}, MouseLeft | MouseRight, 1},
        {{0}, MouseLeft | MouseRight, 0},
        {{1}, MouseLeft | MouseRight, 0},
        {{}, 0, 1},
        {{}, MouseLeft, 0},
        {{2}, MouseMiddle, 1},
    };
    for (const Case& c : cases) {
        Frame(Reading(0, 0, 0, c.held));
        EXPECT_EQ(IsMouseDown(c.mask), c.expected)
            << "mask " << c.mask << " held " << c.held.size();
    }
}

// The game asks mask 2 first and mask 1 second every frame; the shared latch makes the mask-2
// call report the left button from the press's second frame on and on its release.
TEST_F(MouseTest, SharedLatchWithMaskTwoAskedBeforeMaskOne) {
    struct Step {
        std::vector<int> held;
        bool right, left;
    };
    // While left is held, the mask-1 call sets the latch and returns false. In the next frame the
    // mask-2 call finds its own button up and the latch set, so it returns true and clears it. On
    // release it takes the latch again, which leaves nothing for the mask-1 call.
    const std::vector<Step> leftHeldThreeFrames = {
        {{0}, false, false}, {{0}, true, false}, {{0}, true, false},
        {{}, true, false},   {{}, false, false},
    };
    for (size_t i = 0; i < leftHeldThreeFrames.size(); ++i) {
        Frame(Reading(0, 0, 0, leftHeldThreeFrames[i].held));
        EXPECT_EQ(MouseClicked(MouseRight), leftHeldThreeFrames[i].right)
            << "left held, frame " << i;
        EXPECT_EQ(MouseClicked(MouseLeft), leftHeldThreeFrames[i].left) << "left held, frame " << i;
    }
    // Here the mask-2 call sets the latch first and the mask-1 call takes it within the same
    // frame. Left is therefore reported in each held frame, and no latch remains at the release.
    const std::vector<Step> rightHeldThreeFrames = {
        {{1}, false, true},
        {{1}, false, true},
        {{1}, false, true},
        {{}, false, false},
    };
    for (size_t i = 0; i < rightHeldThreeFrames.size(); ++i) {
        Frame(Reading(0, 0, 0, rightHeldThreeFrames[i].held));
        EXPECT_EQ(MouseClicked(MouseRight), rightHeldThreeFrames[i].right)
            << "right held, frame " << i;
        EXPECT_EQ(MouseClicked(MouseLeft), rightHeldThreeFrames[i].left)
            << "right held, frame " << i;
    }
}

TEST_F(MouseTest, SingleMaskReportsOnceOnRelease) {
    // Two held frames only keep the latch set; the first frame without the button reports the
    // click and clears it, so the last frame gives false.
    const std::vector<std::vector<int>> frames = {{}, {0}, {0}, {}, {}};
    const bool expected[] = {false, false, false, true, false};
    for (size_t i = 0; i < frames.size(); ++i) {
        Frame(Reading(0, 0, 0, frames[i]));
        EXPECT_EQ(MouseClicked(MouseLeft), expected[i]) << "frame " << i;
    }
}

TEST_F(MouseTest, ClearMouseButtonsHidesAHeldButtonUntilTheNextRead) {
    Frame(Reading(0, 0, 0, {0}));
    ClearMouseButtons();
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(IsMouseDown(MouseLeft), 0);
    EXPECT_FALSE(MouseClicked(MouseLeft)) << "latch is not set by a cleared button";
}

}  // namespace
