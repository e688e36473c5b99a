// The score file: the last match (both names and gem counts, in host-then-joiner order) and the
// best results seen, as text lines closed by a checksum line. A file that fails any check is
// rejected as a whole, so the game starts from an empty table and writes a clean one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr size_t kScoreTableEntries = 8;

struct ScoreEntry {
    std::string name;
    int32_t gems = 0;
};

struct ScoreTable {
    bool hasLastMatch = false;
    ScoreEntry lastMatch[2];
    std::vector<ScoreEntry> best;  // most gems first, at most kScoreTableEntries
};

// Keeps the entry when it ranks among the best (ties go below the earlier entries).
void RecordScore(ScoreTable& table, const ScoreEntry& entry);
std::vector<std::string> FormatScoreTable(const ScoreTable& table);
// The table, or nothing when a line is missing, malformed, out of order or the checksum differs.
std::optional<ScoreTable> ParseScoreTable(const std::vector<std::string>& lines);
