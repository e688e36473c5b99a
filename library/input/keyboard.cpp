// Keyboard tables and the program's keyboard queries over them. The window procedure writes the
// tables through RecordKeyDown/RecordKeyUp; reading here never blocks except WaitForKeyPress,
// which lives with the other frame-running waits.
#include "ardelix/input.h"
#include "input/keyboard_state.h"
#include "input/typed_keys.h"

#include <cstring>

namespace {

constexpr uint8_t kVkShift = 16;
constexpr uint8_t kVkAlt = 18;

KeyboardTables keyboardTables{};

// Masking keeps every int inside the 256-entry table: 256 reads entry 0 and -1 reads entry 255.
uint8_t KeyIndex(int32_t key) {
    return static_cast<uint8_t>(key & 0xFF);
}

}  // namespace

KeyboardTables& Keyboard() {
    return keyboardTables;
}

void RecordKeyDown(KeyboardTables& tables, uint32_t vk) {
    tables.keyDownTable[vk & 0xFF] = 1;
    tables.keyQueue[tables.queueWriteIndex & 0xFF] = vk;
    // Wraps after the last slot: 255 + 1 = 256, masked to 0.
    tables.queueWriteIndex = (tables.queueWriteIndex + 1) & 0xFF;
}

void RecordKeyUp(KeyboardTables& tables, uint32_t vk) {
    // The ring is left alone, so a key released before it is read still comes out of
    // TakeQueuedKey.
    tables.keyDownTable[vk & 0xFF] = 0;
}

bool TakeQueuedKey(KeyboardTables& tables, uint8_t* key) {
    if (tables.queueReadIndex == tables.queueWriteIndex) return false;
    *key = static_cast<uint8_t>(tables.keyQueue[tables.queueReadIndex & 0xFF] & 0xFF);
    tables.queueReadIndex = (tables.queueReadIndex + 1) & 0xFF;
    return true;
}

int32_t IsKeyDown(int32_t key) {
    return keyboardTables.keyDownTable[KeyIndex(key)];
}

int32_t WasKeyHit(int32_t key) {
    uint8_t& entry = keyboardTables.keyDownTable[KeyIndex(key)];
    const int32_t held = entry;
    // A second call gives 0 until another key-down message, auto-repeat included, sets the flag;
    // IsKeyDown sees the cleared flag too.
    entry = 0;
    return held;
}

uint8_t ReadTypedChar() {
    uint8_t key = 0;
    if (!TakeQueuedKey(keyboardTables, &key)) return 0;
    // Shift and Alt count as they stand at this read, not as they were when the key was queued.
    return MapTypedKey(key, keyboardTables.keyDownTable[kVkShift] != 0,
                       keyboardTables.keyDownTable[kVkAlt] != 0);
}

void ClearKeyState() {
    // Zeroing both indices also drops unread keys.
    std::memset(&keyboardTables, 0, sizeof keyboardTables);
}
