// The keyboard tables the window procedure fills and the keyboard queries read: one held flag per
// virtual-key code and a 256-entry ring of key-down codes. Plain data, so tests can set any state.
#pragma once

#include <cstdint>

struct KeyboardTables {
    uint8_t keyDownTable[256];  // 1 while held (cleared by key-up and by WasKeyHit)
    uint32_t keyQueue[256];     // key-down codes as received; only the low 8 bits are used
    uint32_t queueWriteIndex;   // next slot to fill, 0..255
    uint32_t queueReadIndex;    // next slot to read, 0..255; equal indices mean empty
};

// The process-wide tables.
KeyboardTables& Keyboard();

// Window-message side. The ring has no overrun guard: 256 unread entries make it read as empty
// again and later entries overwrite old ones.
void RecordKeyDown(KeyboardTables& tables, uint32_t vk);
void RecordKeyUp(KeyboardTables& tables, uint32_t vk);

// Takes the next queued key's low 8 bits into *key; false (and nothing taken) when empty.
bool TakeQueuedKey(KeyboardTables& tables, uint8_t* key);
