// Held-key table and key-down ring as the window procedure fills them and the queries read them.
#include <gtest/gtest.h>

#include "ardelix/input.h"
#include "input/keyboard_state.h"

namespace {

// Feeds key events to RecordKeyDown and RecordKeyUp on the shared Keyboard tables and checks what
// the queries make of them. A key-down marks the held table and also adds an entry to the ring;
// WasKeyHit consumes the table mark, while ReadTypedChar and TakeQueuedKey consume ring entries.
// The tables outlive a test, so the fixture clears them on both sides.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ClearKeyState(); }
    void TearDown() override { ClearKeyState(); }
    KeyboardTables& tables = Keyboard();
};

TEST_F(KeyboardTest, WasKeyHitReportsOncePerKeyDownAndIsKeyDownThenSeesItReleased) {
    RecordKeyDown(tables, KeyEnter);
    EXPECT_EQ(IsKeyDown(KeyEnter), 1);
    EXPECT_EQ(WasKeyHit(KeyEnter), 1);
    EXPECT_EQ(WasKeyHit(KeyEnter), 0) << "second call in the same frame";
    EXPECT_EQ(IsKeyDown(KeyEnter), 0) << "the hit flag and the held flag are one entry";

    // Auto-repeat: each repeated key-down is one more hit, without a key-up in between.
    RecordKeyDown(tables, KeyEscape);
    EXPECT_EQ(WasKeyHit(KeyEscape), 1);
    RecordKeyDown(tables, KeyEscape);
    EXPECT_EQ(WasKeyHit(KeyEscape), 1);
    RecordKeyUp(tables, KeyEscape);
    EXPECT_EQ(WasKeyHit(KeyEscape), 0);
}

TEST_F(KeyboardTest, KeyUpClearsOnlyItsOwnKey) {
    RecordKeyDown(tables, KeyF1);
    RecordKeyDown(tables, KeyF2);
    RecordKeyUp(tables, KeyF1);
    EXPECT_EQ(IsKeyDown(KeyF1), 0);
    EXPECT_EQ(IsKeyDown(KeyF2), 1);
}

TEST_F(KeyboardTest, KeyCodesAreTakenAsUnsignedBytes) {
    tables.keyDownTable[200] = 1;
    EXPECT_EQ(IsKeyDown(200), 1) << "codes 128..255 are reachable";
    tables.keyDownTable[255] = 1;
    EXPECT_EQ(IsKeyDown(-1), 1) << "-1 is key 255";
    tables.keyDownTable[44] = 1;
    // The code is reduced to its low byte: 300 - 256 = 44.
    EXPECT_EQ(WasKeyHit(300), 1) << "300 is key 44";
    EXPECT_EQ(tables.keyDownTable[44], 0);
}

TEST_F(KeyboardTest, MessagesWithCodesAboveAByteStayInsideTheTable) {
    // The ring keeps the full code, the held table and the reader use its low byte.
    RecordKeyDown(tables, 0x10D);
    // The low byte of 0x10D is 0x0D, which is 13.
    EXPECT_EQ(IsKeyDown(13), 1);
    EXPECT_EQ(tables.keyQueue[0], 0x10Du);
    EXPECT_EQ(ReadTypedChar(), 13);
    RecordKeyUp(tables, 0x10D);
    EXPECT_EQ(IsKeyDown(13), 0);
}

TEST_F(KeyboardTest, ClearKeyStateEmptiesTableQueueAndIndices) {
    // Goes past 256 on purpose: the ring wraps and codes 256 to 299 mark keys 0 to 43 again.
    for (uint32_t vk = 0; vk < 300; ++vk)
        RecordKeyDown(tables, vk);
    // A read index other than 0, so that its reset can be seen.
    tables.queueReadIndex = 7;
    ClearKeyState();
    for (int key = 0; key < 256; ++key)
        EXPECT_EQ(IsKeyDown(key), 0) << key;
    for (uint32_t entry : tables.keyQueue)
        EXPECT_EQ(entry, 0u);
    EXPECT_EQ(tables.queueWriteIndex, 0u);
    EXPECT_EQ(tables.queueReadIndex, 0u);
    EXPECT_EQ(ReadTypedChar(), 0) << "empty queue";
}

TEST_F(KeyboardTest, TakeQueuedKeyReturnsCodesInOrderUnmapped) {
    RecordKeyDown(tables, 65);
    // ReadTypedChar would turn 186 into 232; TakeQueuedKey must hand out the raw code.
    RecordKeyDown(tables, 186);
    uint8_t key = 0;
    ASSERT_TRUE(TakeQueuedKey(tables, &key));
    EXPECT_EQ(key, 65);
    ASSERT_TRUE(TakeQueuedKey(tables, &key));
    EXPECT_EQ(key, 186);
    key = 99;
    // Checks that a failed take leaves the caller's variable alone.
    EXPECT_FALSE(TakeQueuedKey(tables, &key));
    EXPECT_EQ(key, 99) << "nothing taken from an empty queue";
}

}  // namespace
