// Controller queries over injected joystick states: axis arithmetic, directions, buttons, the
// click latch, kinds by device type, and the no-device answers for empty, unattached and
// out-of-range indexes.
#include <gtest/gtest.h>

#include <cstring>

#include "ardelix/input.h"
#include "input/controller_state.h"

namespace {

// Tests write device states straight into the table that Controllers() returns and then call the
// public queries by slot index. The table is shared with the code under test and outlives each
// test, so it is zeroed both before and after.
class ControllersTest : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&table, 0, sizeof table); }
    void TearDown() override { std::memset(&table, 0, sizeof table); }

    // Appends a slot and returns a reference, so that a test can go on changing its state between
    // queries. The count is not checked against the capacity; a test must not add more slots than
    // the table holds.
    ControllerSlot& AddController(uint32_t deviceType, const char* name, bool attached = true) {
        ControllerSlot& slot = table.slots[table.count++];
        slot.hasDevice = attached;
        slot.deviceType = deviceType;
        // Copies at most size - 1 characters; the last byte keeps the zero from SetUp, so the name
        // stays terminated even when it is cut.
        std::strncpy(slot.instanceName, name, sizeof slot.instanceName - 1);
        // 32767 is the rest value: its direction is 0 and its position is just below zero, about
        // -0.000015.
        slot.state.axisX = slot.state.axisY = slot.state.axisZ = 32767;
        slot.state.povs[0] = 0xFFFFFFFFu;
        return slot;
    }

    ControllerTable& table = Controllers();
};

TEST_F(ControllersTest, AxisPositionAndDirectionAcrossTheRange) {
    struct Case {
        int32_t axis;
        float position;
        float direction;
    };
    // Positions follow (axis - 32767.5) / 32767.5, so no integer reading gives exactly 0.
    // Directions follow the integer division (axis - 32767) / 32767, which truncates toward zero:
    // 65533 gives 32766 / 32767 = 0, while 65534 gives 32767 / 32767 = 1. On the low side only 0
    // reaches -1, as 1 gives -32766 / 32767 = 0.
    const Case cases[] = {
        {0, -1.0f, -1.0f},
        {1, -0.99996948f, 0.0f},
        {32767, -1.5259022e-05f, 0.0f},
        {32768, 1.5259022e-05f, 0.0f},
        {65533, 0.99993896f, 0.0f},
        {65534, 0.99996948f, 1.0f},
        {65535, 1.0f, 1.0f},
    };
    ControllerSlot& slot = AddController(0x114, "Stick");
    for (const Case& c : cases) {
        slot.state.axisX = c.axis;
        slot.state.axisY = c.axis;
        slot.state.axisZ = c.axis;
        EXPECT_FLOAT_EQ(GetControllerAxisX(0), c.position) << c.axis;
        EXPECT_FLOAT_EQ(GetControllerAxisY(0), c.position) << c.axis;
        EXPECT_FLOAT_EQ(GetControllerAxisZ(0), c.position) << c.axis;
        EXPECT_EQ(GetControllerDirX(0), c.direction) << c.axis;
        EXPECT_EQ(GetControllerDirY(0), c.direction) << c.axis;
        EXPECT_EQ(GetControllerDirZ(0), c.direction) << c.axis;
    }
    EXPECT_GT(GetControllerAxisX(0), 0.0f);  // 32768 sits just right of the midpoint
}

TEST_F(ControllersTest, AxesAreReadFromTheirOwnFields) {
    ControllerSlot& slot = AddController(0x115, "Pad");
    slot.state.axisX = 0;
    slot.state.axisY = 65535;
    slot.state.axisZ = 32767;
    // A decoy at full deflection: a query that read this field in place of X or Z would return 1
    // and fail.
    slot.state.rotationX = 65535;
    EXPECT_EQ(GetControllerAxisX(0), -1.0f);
    EXPECT_EQ(GetControllerAxisY(0), 1.0f);
    EXPECT_EQ(GetControllerDirZ(0), 0.0f);
}

TEST_F(ControllersTest, AxesOutsideTheDefaultRangeDoNotOverflow) {
    ControllerSlot& slot = AddController(0x114, "Odd range");
    slot.state.axisX = INT32_MIN;
    slot.state.axisY = INT32_MAX;
    // The difference needs 64 bits: INT32_MIN - 32767 is -2147516415, below the 32-bit range, and
    // divides to -65539. The upper case gives 65537. Directions are therefore not clamped to
    // -1..1.
    EXPECT_EQ(GetControllerDirX(0),
              static_cast<float>((static_cast<int64_t>(INT32_MIN) - 32767) / 32767));
    EXPECT_EQ(GetControllerDirY(0),
              static_cast<float>((static_cast<int64_t>(INT32_MAX) - 32767) / 32767));
}

TEST_F(ControllersTest, ButtonsNumberedFromOneAndHeldByTheHighBit) {
    ControllerSlot& slot = AddController(0x115, "Pad");
    EXPECT_EQ(GetControllerButton(0), 0);
    slot.state.buttons[2] = 0x80;  // button 3
    slot.state.buttons[4] = 0x80;  // button 5
    // All low bits are set but not the high one. A test for any nonzero value would count button 1
    // as held and return 1 instead of 3 below.
    slot.state.buttons[0] = 0x7F;  // button 1: not held
    EXPECT_EQ(GetControllerButton(0), 3) << "lowest held button";
    EXPECT_EQ(IsControllerButtonDown(3, 0), 1);
    EXPECT_EQ(IsControllerButtonDown(5, 0), 1);
    EXPECT_EQ(IsControllerButtonDown(1, 0), 0);
    EXPECT_EQ(IsControllerButtonDown(4, 0), 0);
    slot.state.buttons[127] = 0x80;
    EXPECT_EQ(IsControllerButtonDown(128, 0), 1);
    // Numbers outside 1..128 name no button (and must not read beside the array).
    EXPECT_EQ(IsControllerButtonDown(0, 0), 0);
    EXPECT_EQ(IsControllerButtonDown(129, 0), 0);
    EXPECT_EQ(IsControllerButtonDown(-1, 0), 0);
    // With 3 and 5 released, the search has to run to the last element to find button 128.
    slot.state.buttons[2] = slot.state.buttons[4] = 0;
    EXPECT_EQ(GetControllerButton(0), 128);
}

TEST_F(ControllersTest, KindFollowsTheLowByteOfTheDeviceType) {
    struct Case {
        uint32_t deviceType;
        int32_t kind;
    };
    // Low byte 0x15 is a gamepad, 0x14, 0x16 and 0x17 are other kinds, and the neighbours 0x12,
    // 0x13 and 0x18 are none. The higher bytes vary to show that they are ignored: 0x1015 is still
    // a gamepad.
    const Case cases[] = {
        {0x0114, ControllerOther}, {0x0115, ControllerGamepad}, {0x0216, ControllerOther},
        {0x0317, ControllerOther}, {0x0118, ControllerNone},    {0x0112, ControllerNone},
        {0x0013, ControllerNone},  {0x1015, ControllerGamepad},
    };
    for (const Case& c : cases)
        AddController(c.deviceType, "Device");
    // Slot i was filled from cases[i], so one index serves both.
    for (int i = 0; i < table.count; ++i)
        EXPECT_EQ(GetControllerKind(i), cases[i].kind) << std::hex << cases[i].deviceType;
}

TEST_F(ControllersTest, NameIsTheInstanceNameEvenWithoutATerminator) {
    AddController(0x115, "Twin Pad");
    ControllerSlot& full = AddController(0x115, "");
    // Overwrites the terminator as well, so the length checked below must be bounded by the buffer
    // size and not by a zero byte.
    std::memset(full.instanceName, 'x', sizeof full.instanceName);
    EXPECT_STREQ(GetControllerName(0).c_str(), "Twin Pad");
    EXPECT_EQ(GetControllerName(1).Length(), kControllerNameSize);
}

TEST_F(ControllersTest, ControllerClickedReportsTheReleaseWithItsOwnLatch) {
    ControllerSlot& slot = AddController(0x115, "Pad");
    // The click is reported once, in the first frame after the release; reporting it clears the
    // latch, so the next released frame gives false.
    const bool heldFrames[] = {true, true, false, false};
    const bool expected[] = {false, false, true, false};
    for (size_t i = 0; i < 4; ++i) {
        slot.state.buttons[0] = heldFrames[i] ? 0x80 : 0;
        EXPECT_EQ(ControllerClicked(1, 0), expected[i]) << "frame " << i;
    }
    // The latch is shared by buttons: a held button 1 followed by a query for button 2 reports.
    slot.state.buttons[0] = 0x80;
    EXPECT_FALSE(ControllerClicked(1, 0));
    EXPECT_TRUE(ControllerClicked(2, 0));
}

TEST_F(ControllersTest, IndexesWithoutADeviceGiveTheNoDeviceValues) {
    // Slot 0 enumerated but not attached, slot 1 open; -1, 2 and far beyond are outside the range.
    ControllerSlot& unattached = AddController(0x115, "Unplugged", false);
    // A held button and a fully deflected axis make the slot's state far from neutral, so zero
    // answers prove that hasDevice is checked first.
    unattached.state.buttons[0] = 0x80;
    unattached.state.axisX = 65535;
    AddController(0x115, "Pad");
    table.slots[2].hasDevice = true;  // stale data past the count must not be read
    table.slots[2].state.buttons[0] = 0x80;
    // With a count of 2, index 2 is the first one past the enumerated slots, and kMaxControllers
    // is the first past the capacity.
    for (int32_t index : {0, -1, 2, kMaxControllers, 1 << 30}) {
        EXPECT_TRUE(GetControllerName(index).IsEmpty()) << index;
        EXPECT_EQ(GetControllerKind(index), ControllerNone) << index;
        EXPECT_EQ(IsControllerButtonDown(1, index), 0) << index;
        EXPECT_FALSE(ControllerClicked(1, index)) << index;
        EXPECT_EQ(GetControllerButton(index), 0) << index;
        // Exactly 0 is distinct from an open controller at rest, which reads about -0.000015.
        EXPECT_EQ(GetControllerAxisX(index), 0.0f) << index;
        EXPECT_EQ(GetControllerAxisY(index), 0.0f) << index;
        EXPECT_EQ(GetControllerAxisZ(index), 0.0f) << index;
        EXPECT_EQ(GetControllerDirX(index), 0.0f) << index;
        EXPECT_EQ(GetControllerDirY(index), 0.0f) << index;
        EXPECT_EQ(GetControllerDirZ(index), 0.0f) << index;
        // A missing device gives 0, not the centred value 0xFFFFFFFF, so the hat alone cannot show
        // that nothing is pressed.
        EXPECT_EQ(GetControllerHat(index), 0u) << index;
    }
    EXPECT_EQ(GetControllerHat(1), 0xFFFFFFFFu) << "an open controller reports its centred hat";
    EXPECT_EQ(GetControllerKind(1), ControllerGamepad);
}

TEST_F(ControllersTest, NoControllersAtAll) {
    EXPECT_TRUE(GetControllerName(0).IsEmpty());
    EXPECT_EQ(GetControllerKind(0), ControllerNone);
    EXPECT_EQ(GetControllerHat(0), 0u);
}

}  // namespace
