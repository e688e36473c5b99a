// Score file lines: "GEMCREST SCORES 1", "LAST name gems name gems", "BEST name gems" lines and
// "SUM n", where n is the FNV-1a hash of every line before it (with a line end each).
#include "rules/score_table.h"

#include "rules/text_lines.h"

namespace {

// Keeps the ranked results and turns them into checksummed text and back. RecordScore maintains
// the order, most gems first, that ParseScoreTable later demands of the BEST lines.
// FormatScoreTable and ParseScoreTable share Checksum, so a change to the line format or the hash
// must suit both, or saved files stop loading.
const char kHeader[] = "GEMCREST SCORES 1";

uint32_t Checksum(const std::vector<std::string>& lines, size_t count) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i) {
        // The line end is hashed too, so moving text across a line break changes the sum: "ab",
        // "c" hashes other bytes than "a", "bc".
        for (char c : lines[i] + "\n") {
            hash ^= static_cast<uint8_t>(c);
            hash *= 16777619u;
        }
    }
    // The mask leaves at most 268435455, nine digits, which ParseWhole accepts and an int32_t
    // holds.
    return hash & kNineDigitMask;
}

bool ParseEntry(const std::string& name, const std::string& gems, ScoreEntry* entry) {
    if (name != CleanPlayerName(name)) return false;
    int32_t value = 0;
    if (!ParseWhole(gems, &value) || value < 0) return false;
    entry->name = name;
    entry->gems = value;
    return true;
}

}  // namespace

void RecordScore(ScoreTable& table, const ScoreEntry& entry) {
    auto at = table.best.begin();
    // Passing equal counts puts a tie below the earlier entries: a new 3 in 5, 3, 3, 1 goes in
    // before the 1.
    while (at != table.best.end() && at->gems >= entry.gems)
        ++at;
    table.best.insert(at, entry);
    // On a full table this drops the lowest entry, which may be the one just inserted.
    if (table.best.size() > kScoreTableEntries) table.best.resize(kScoreTableEntries);
}

// Names are written cleaned, so that whatever a caller stored, the file reads back.
std::vector<std::string> FormatScoreTable(const ScoreTable& table) {
    auto entry = [](const ScoreEntry& e) {
        return CleanPlayerName(e.name) + " " + std::to_string(e.gems);
    };
    std::vector<std::string> lines{kHeader};
    if (table.hasLastMatch)
        lines.push_back("LAST " + entry(table.lastMatch[0]) + " " + entry(table.lastMatch[1]));
    for (const ScoreEntry& e : table.best)
        lines.push_back("BEST " + entry(e));
    // The sum is worked out before push_back adds its line, so it covers just the lines above it,
    // as the parser expects.
    lines.push_back("SUM " + std::to_string(Checksum(lines, lines.size())));
    return lines;
}

std::optional<ScoreTable> ParseScoreTable(const std::vector<std::string>& lines) {
    if (lines.size() < 2 || lines[0] != kHeader) return std::nullopt;
    const size_t sumLine = lines.size() - 1;
    const std::vector<std::string> sum = SplitWords(lines[sumLine]);
    int32_t expected = 0;
    // A negative sum parses but cannot match: -1 becomes 4294967295, far above the mask.
    if (sum.size() != 2 || sum[0] != "SUM" || !ParseWhole(sum[1], &expected) ||
        uint32_t(expected) != Checksum(lines, sumLine))
        return std::nullopt;

    ScoreTable table;
    for (size_t i = 1; i < sumLine; ++i) {
        const std::vector<std::string> words = SplitWords(lines[i]);
        // LAST is accepted only directly after the header; further down it falls through to the
        // BEST check and rejects the file.
        if (i == 1 && words.size() == 5 && words[0] == "LAST") {
            if (!ParseEntry(words[1], words[2], &table.lastMatch[0]) ||
                !ParseEntry(words[3], words[4], &table.lastMatch[1]))
                return std::nullopt;
            table.hasLastMatch = true;
            continue;
        }
        ScoreEntry entry;
        if (words.size() != 3 || words[0] != "BEST" || !ParseEntry(words[1], words[2], &entry))
            return std::nullopt;
        if (!table.best.empty() && table.best.back().gems < entry.gems) return std::nullopt;
        if (table.best.size() == kScoreTableEntries) return std::nullopt;
        table.best.push_back(entry);
    }
    return table;
}
