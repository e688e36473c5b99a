// The text lines the two copies exchange in their state batches. The host sends the whole race
// with every batch and the joiner the gem it touches, again and again until the host's race no
// longer shows it: batches may be lost or repeated, and a whole state applied twice is harmless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/race_state.h"

struct HostReport {
    uint32_t seed = 0;
    int32_t gemsToWin = 5;
    RaceState race;
};

std::string FormatHostReport(const HostReport& report);
// Nothing for a line that is not a host report or carries values out of range.
std::optional<HostReport> ParseHostReport(const std::string& line);

constexpr int32_t kNoGemTouched = -1;
std::string FormatJoinerTouch(int32_t serial);
std::optional<int32_t> ParseJoinerTouch(const std::string& line);
