// Fixed mapping from a virtual-key code plus the held Shift and Alt keys to the character an
// Italian keyboard layout types (Windows-1252). Pure function, independent of the key tables.
#pragma once

#include <cstdint>

// Keys outside the tables come back unchanged (Enter 13, Escape 27, F1 112 ...).
uint8_t MapTypedKey(uint8_t key, bool shiftHeld, bool altHeld);
