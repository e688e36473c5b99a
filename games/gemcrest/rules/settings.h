// The settings file: the player's name, the sound volume, music on or off, and the race rules,
// one "key = value" line each. Lines may come in any order and may be missing (their defaults
// stay); an unknown key, a malformed line or a value out of range rejects the whole file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GameSettings {
    std::string name = "Player";
    int32_t volume = 80;  // percent
    bool music = true;
    int32_t gemsToWin = 5;
    int32_t matchSeconds = 120;
};

std::vector<std::string> FormatSettings(const GameSettings& settings);
std::optional<GameSettings> ParseSettings(const std::vector<std::string>& lines);
