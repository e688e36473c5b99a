// Small text helpers the file and message formats share: splitting on spaces and reading whole
// numbers without accepting trailing rubbish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Numbers the formats write (seeds, checksums) are cut to this, so they read back as whole
// numbers of at most nine digits.
constexpr uint32_t kNineDigitMask = 0x0FFFFFFF;

std::vector<std::string> SplitWords(const std::string& line);
// True and the value when `text` is an optional '-' followed by 1 .. 9 digits.
bool ParseWhole(const std::string& text, int32_t* value);
// A player name as the game keeps it: letters, digits, '-' and '_' only, 1 .. 12 of them;
// anything else is dropped, and an empty result becomes "Player".
std::string CleanPlayerName(const std::string& name);
