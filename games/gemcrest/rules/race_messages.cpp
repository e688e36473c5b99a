// "GH seed gemsToWin phase gems0 gems1 live0 live1 live2 next tenthsLeft winner" and "GJ serial".
#include "rules/race_messages.h"

#include <cmath>
#include <vector>

#include "rules/text_lines.h"

namespace {

// Writes the race as one line of words separated by spaces and reads it back by position, with a
// shorter line for the joiner's touched gem. The word order is the whole format, so the formatter,
// the parser's indexes and this count must change together. The nine fixed words include the "GH"
// tag, and the live gems add one each. Parsing either yields a complete value or nothing.
constexpr size_t kHostWords = 9 + kLiveGems;

}  // namespace

std::string FormatHostReport(const HostReport& report) {
    const RaceState& race = report.race;
    // Only the seed bits inside the mask travel, so a seed with others set reads back as a
    // different number.
    std::string line = "GH " + std::to_string(report.seed & kNineDigitMask) + " " +
                       std::to_string(report.gemsToWin) + " " +
                       std::to_string(static_cast<int32_t>(race.phase)) + " " +
                       std::to_string(race.gems[0]) + " " + std::to_string(race.gems[1]);
    for (int32_t serial : race.liveGems)
        line += " " + std::to_string(serial);
    // Time travels as whole tenths: 12.34 seconds is sent as 123 and read back as 12.3.
    line += " " + std::to_string(race.nextSerial) + " " +
            std::to_string(static_cast<int32_t>(std::lround(race.secondsLeft * 10.0f))) + " " +
            std::to_string(race.winner);
    return line;
}

std::optional<HostReport> ParseHostReport(const std::string& line) {
    const std::vector<std::string> words = SplitWords(line);
    if (words.size() != kHostWords || words[0] != "GH") return std::nullopt;
    int32_t v[kHostWords] = {};
    // -1 is the lowest value let through here; phase, gem counts and the winner's upper limit get
    // tighter checks below.
    for (size_t i = 1; i < kHostWords; ++i)
        if (!ParseWhole(words[i], &v[i]) || v[i] < -1) return std::nullopt;
    HostReport report;
    report.seed = static_cast<uint32_t>(v[1]);
    report.gemsToWin = v[2];
    if (v[3] < 0 || v[3] > 2) return std::nullopt;
    RaceState& race = report.race;
    race.phase = static_cast<RacePhase>(v[3]);
    race.gems = {v[4], v[5]};
    for (int32_t i = 0; i < kLiveGems; ++i)
        race.liveGems[i] = v[6 + i];
    // The fields after the live gems shift with kLiveGems, so their indexes are counted from it.
    race.nextSerial = v[6 + kLiveGems];
    race.secondsLeft = static_cast<float>(v[7 + kLiveGems]) / 10.0f;
    race.winner = v[8 + kLiveGems];
    if (race.winner >= kRacePlayers || race.gems[0] < 0 || race.gems[1] < 0) return std::nullopt;
    return report;
}

std::string FormatJoinerTouch(int32_t serial) {
    return "GJ " + std::to_string(serial);
}

std::optional<int32_t> ParseJoinerTouch(const std::string& line) {
    const std::vector<std::string> words = SplitWords(line);
    int32_t serial = 0;
    // -1 is accepted because it is kNoGemTouched, a valid report.
    if (words.size() != 2 || words[0] != "GJ" || !ParseWhole(words[1], &serial) || serial < -1)
        return std::nullopt;
    return serial;
}
