// Settings lines: "name = Ada", "volume = 80", "music = on", "gems = 5", "seconds = 120".
#include "rules/settings.h"

#include "rules/text_lines.h"

namespace {

// Writes the settings as spaced "key = value" lines and reads them back over a default
// GameSettings. ParseSettings splits each line and hands key and value to ApplySetting, which
// checks the value before storing it, through ParseRanged for the numbers. The first refusal
// abandons the whole result, so a half-applied set is not returned. When a key is repeated, the
// later line wins.
bool ParseRanged(const std::string& text, int32_t low, int32_t high, int32_t* value) {
    int32_t parsed = 0;
    if (!ParseWhole(text, &parsed) || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

bool ApplySetting(const std::string& key, const std::string& value, GameSettings& settings) {
    if (key == "name") {
        // A name that cleaning would alter is refused, not repaired: "Ada!" fails because it
        // cleans to "Ada".
        if (value != CleanPlayerName(value)) return false;
        settings.name = value;
        return true;
    }
    if (key == "music") {
        if (value != "on" && value != "off") return false;
        settings.music = value == "on";
        return true;
    }
    if (key == "volume") return ParseRanged(value, 0, 100, &settings.volume);
    if (key == "gems") return ParseRanged(value, 1, 99, &settings.gemsToWin);
    if (key == "seconds") return ParseRanged(value, 10, 3600, &settings.matchSeconds);
    return false;
}

}  // namespace

std::vector<std::string> FormatSettings(const GameSettings& settings) {
    return {
        "name = " + settings.name,
        "volume = " + std::to_string(settings.volume),
        std::string("music = ") + (settings.music ? "on" : "off"),
        "gems = " + std::to_string(settings.gemsToWin),
        "seconds = " + std::to_string(settings.matchSeconds),
    };
}

std::optional<GameSettings> ParseSettings(const std::vector<std::string>& lines) {
    GameSettings settings;
    for (const std::string& line : lines) {
        const std::vector<std::string> words = SplitWords(line);
        if (words.empty()) continue;
        // The spaces around the sign are required: "gems=5" is a single word and rejects the file.
        if (words.size() != 3 || words[1] != "=") return std::nullopt;
        if (!ApplySetting(words[0], words[2], settings)) return std::nullopt;
    }
    return settings;
}
