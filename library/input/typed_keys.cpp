// The Italian-layout character tables: a Shift+Alt pair for the braces, then the Shift table,
// the Alt table and the plain table, each falling through to the next when it has no entry.
#include "input/typed_keys.h"

namespace {

constexpr uint8_t kNoEntry = 0;

struct LayoutRow {
    uint8_t key;
    uint8_t plain;
    uint8_t shifted;  // kNoEntry: falls through
    uint8_t alt;      // kNoEntry: falls through
};

// Digits, punctuation and international keys (letters and the keypad are ranges, see below).
constexpr LayoutRow kLayout[] = {
    {48, 48, 61, kNoEntry},        {49, 49, 33, kNoEntry},        {50, 50, 34, kNoEntry},
    {51, 51, 163, kNoEntry},       {52, 52, 36, kNoEntry},        {53, 53, 37, kNoEntry},
    {54, 54, 38, kNoEntry},        {55, 55, 47, kNoEntry},        {56, 56, 40, kNoEntry},
    {57, 57, 41, kNoEntry},        {186, 232, 232, 91},           {187, 43, 42, 93},
    {188, 44, 59, kNoEntry},       {189, 45, 95, kNoEntry},       {190, 46, 58, kNoEntry},
    {191, 249, 167, kNoEntry},     {192, 242, 231, 64},           {219, 39, 63, kNoEntry},
    {220, 92, 124, kNoEntry},      {221, 236, 94, kNoEntry},      {222, 224, 176, 35},
    {226, 60, 62, kNoEntry},       {110, 46, kNoEntry, kNoEntry}, {111, 47, kNoEntry, kNoEntry},
    {106, 42, kNoEntry, kNoEntry}, {109, 45, kNoEntry, kNoEntry}, {107, 43, kNoEntry, kNoEntry},
};

const LayoutRow* FindRow(uint8_t key) {
    for (const LayoutRow& row : kLayout) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

bool IsLetter(uint8_t key) {
    return key >= 65 && key <= 90;
}
bool IsKeypadDigit(uint8_t key) {
    return key >= 96 && key <= 105;
}

}  // namespace

uint8_t MapTypedKey(uint8_t key, bool shiftHeld, bool altHeld) {
    if (shiftHeld && altHeld) {
        if (key == 186) return 123;
        if (key == 187) return 125;
    }
    const LayoutRow* row = FindRow(key);
    if (shiftHeld) {
        if (IsLetter(key)) return key;
        if (row && row->shifted != kNoEntry) return row->shifted;
    }
    if (altHeld && row && row->alt != kNoEntry) return row->alt;
    if (IsLetter(key)) return static_cast<uint8_t>(key + 32);
    if (IsKeypadDigit(key)) return static_cast<uint8_t>(key - 48);
    if (row) return row->plain;
    return key;
}
