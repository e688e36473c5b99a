// ReadTypedChar over injected key-down entries with Shift (16) and Alt (18) held or not: every
// key code under every modifier combination against the Italian-layout table, and the ring.
#include <gtest/gtest.h>

#include <vector>

#include "ardelix/input.h"
#include "input/keyboard_state.h"

namespace {

// Checks ReadTypedChar against a second, independent description of the keyboard layout.
// ItalianLayout lists the characters of each mapped key, ExpectedChar applies the precedence of
// the modifiers to it, and the fixture's Type sends a key through the real ring for comparison.
// The later tests work on the shared tables directly, to pin down when modifiers are looked up and
// how the ring indices wrap. The fixture clears those tables on both sides of a test.
constexpr int kNone = -1;  // the key has no entry in that column and falls through

// The plain column is filled in every row, which lets ExpectedChar end on it without a further
// check.
struct LayoutRow {
    int key, plain, shifted, alt;
};

std::vector<LayoutRow> ItalianLayout() {
    std::vector<LayoutRow> rows = {
        {48, 48, 61, kNone},     {49, 49, 33, kNone},     {50, 50, 34, kNone},
        {51, 51, 163, kNone},    {52, 52, 36, kNone},     {53, 53, 37, kNone},
        {54, 54, 38, kNone},     {55, 55, 47, kNone},     {56, 56, 40, kNone},
        {57, 57, 41, kNone},     {186, 232, 232, 91},     {187, 43, 42, 93},
        {188, 44, 59, kNone},    {189, 45, 95, kNone},    {190, 46, 58, kNone},
        {191, 249, 167, kNone},  {192, 242, 231, 64},     {219, 39, 63, kNone},
        {220, 92, 124, kNone},   {221, 236, 94, kNone},   {222, 224, 176, 35},
        {226, 60, 62, kNone},    {110, 46, kNone, kNone}, {111, 47, kNone, kNone},
        {106, 42, kNone, kNone}, {109, 45, kNone, kNone}, {107, 43, kNone, kNone},
    };
    // Lower-case letters lie 32 above upper-case ones in ASCII: 65 + 32 = 97 for a.
    for (int letter = 'A'; letter <= 'Z'; ++letter)
        rows.push_back({letter, letter + 32, letter, kNone});
    // Keypad digits have codes 96 to 105 and no shifted character, so key 105 gives 57, the digit
    // 9, with Shift held too.
    for (int digit = 0; digit <= 9; ++digit)
        rows.push_back({96 + digit, '0' + digit, kNone, kNone});
    return rows;
}

// The layout's fall-through rule: Shift+Alt braces, then Shift, then Alt, then plain, then the
// key itself.
int ExpectedChar(const std::vector<LayoutRow>& layout, int key, bool shift, bool alt) {
    // Both brace cases must come before the table search. Row 186 has a Shift entry, so with both
    // modifiers held the search would stop at 232 and never give 123.
    if (shift && alt && key == 186) return 123;
    if (shift && alt && key == 187) return 125;
    for (const LayoutRow& row : layout) {
        if (row.key != key) continue;
        // A missing entry does not end the search: with Shift on key 110 the column is kNone, Alt
        // is tried if held, and then the plain 46 is returned.
        if (shift && row.shifted != kNone) return row.shifted;
        if (alt && row.alt != kNone) return row.alt;
        return row.plain;
    }
    return key;
}

class TypedCharTest : public ::testing::Test {
protected:
    void SetUp() override { ClearKeyState(); }
    void TearDown() override { ClearKeyState(); }

    // Queues one key-down and reads it back with the given modifiers held.
    int Type(int key, bool shift, bool alt) {
        tables.keyDownTable[16] = shift ? 1 : 0;
        tables.keyDownTable[18] = alt ? 1 : 0;
        RecordKeyDown(tables, static_cast<uint32_t>(key));
        // Keys 16 and 18 are Shift and Alt themselves, so queuing one would otherwise change the
        // combination under test.
        if (key == 16 || key == 18) {
            // The modifier's own key-down marks it held; put the wanted state back.
            tables.keyDownTable[16] = shift ? 1 : 0;
            tables.keyDownTable[18] = alt ? 1 : 0;
        }
        return ReadTypedChar();
    }

    KeyboardTables& tables = Keyboard();
};

TEST_F(TypedCharTest, EveryKeyUnderEveryModifierCombinationFollowsTheLayout) {
    const std::vector<LayoutRow> layout = ItalianLayout();
    for (int key = 0; key < 256; ++key) {
        // Bit 0 of combo stands for Shift and bit 1 for Alt, so 0 to 3 cover the four
        // combinations. The 1024 key-downs also take the ring round four times.
        for (int combo = 0; combo < 4; ++combo) {
            const bool shift = combo & 1, alt = combo & 2;
            EXPECT_EQ(Type(key, shift, alt), ExpectedChar(layout, key, shift, alt))
                << "key " << key << " shift " << shift << " alt " << alt;
        }
    }
}

TEST_F(TypedCharTest, NamedCasesOfTheLayout) {
    struct Case {
        int key;
        bool shift, alt;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        {65, false, false, 97, "A alone is a"},
        {65, true, false, 65, "Shift+A is A"},
        {65, false, true, 97, "Alt has no letters"},
        {186, true, true, 123, "Shift+Alt+186 is the left brace"},
        {187, true, true, 125, "Shift+Alt+187 is the right brace"},
        {186, false, true, 91, "Alt+186 is ["},
        {186, true, false, 232, "Shift+186 stays e-grave"},
        {188, true, true, 59, "Shift wins over Alt when both have no pair entry"},
        {192, true, true, 231, "Shift+Alt+192 takes the Shift column"},
        {222, false, true, 35, "Alt+222 is #"},
        {51, true, false, 163, "Shift+3 is the pound sign"},
        {96, false, false, 48, "keypad 0"},
        {105, true, false, 57, "Shift with keypad 9 falls through to the plain digit"},
        {110, false, false, 46, "keypad decimal"},
        {32, true, true, 32, "space is space whatever is held"},
        {13, false, false, 13, "Enter passes through"},
        {8, false, false, 8, "Backspace passes through"},
        {27, true, false, 27, "Escape passes through"},
        {112, false, true, 112, "F1 passes through"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Type(c.key, c.shift, c.alt), c.expected) << c.what;
}

TEST_F(TypedCharTest, OnlyTheLowByteOfAQueuedCodeIsMapped) {
    tables.keyDownTable[16] = 1;
    RecordKeyDown(tables, 0x7700 + 65);
    // The low byte of 0x7741 is 0x41, which is 65; with Shift held it stays a capital A.
    EXPECT_EQ(ReadTypedChar(), 65);
}

TEST_F(TypedCharTest, ModifiersAreReadWhenTheEntryIsRead) {
    RecordKeyDown(tables, 65);
    tables.keyDownTable[16] = 1;  // Shift went down after A was queued, before it was read
    // Had the modifiers been stored with the entry, the result would be 97, the plain a.
    EXPECT_EQ(ReadTypedChar(), 65);
}

TEST_F(TypedCharTest, RingWrapsAfterSlot255) {
    // Starting at 250, the digits 0 to 5 fill slots 250 to 255 and 6 to 9 fill slots 0 to 3, which
    // leaves the write index at 4.
    tables.queueReadIndex = 250;
    tables.queueWriteIndex = 250;
    for (int i = 0; i < 10; ++i)
        RecordKeyDown(tables, static_cast<uint32_t>('0' + i));
    EXPECT_EQ(tables.queueWriteIndex, 4u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ReadTypedChar(), '0' + i) << i;
    EXPECT_EQ(tables.queueReadIndex, 4u);
    EXPECT_EQ(ReadTypedChar(), 0);
}

TEST_F(TypedCharTest, TwoHundredFiftySixUnreadEntriesReadAsEmptyAndOverwriteOldSlots) {
    for (int i = 0; i < 255; ++i)
        RecordKeyDown(tables, 65);
    EXPECT_EQ(tables.queueWriteIndex, 255u);
    // This is entry 256: it goes into slot 255 and the write index wraps to 0, equal to the read
    // index. Equal indices mean empty, so the ring holds at most 255 readable entries.
    RecordKeyDown(tables, 66);
    EXPECT_EQ(ReadTypedChar(), 0) << "write index caught up with the read index";
    RecordKeyDown(tables, 67);  // overwrites slot 0
    // The write index is now 1, so only slot 0 is readable; it holds 67, which without Shift gives
    // a small c.
    EXPECT_EQ(ReadTypedChar(), 'c');
    EXPECT_EQ(ReadTypedChar(), 0);
}

}  // namespace
