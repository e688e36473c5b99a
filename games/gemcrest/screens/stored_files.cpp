// Settings and scores through the library's file streams. A file that is missing is written with
// defaults; one that does not parse is named in the log, ignored and written again cleanly, so a
// damaged file costs its contents once and never stops the game.
#include <vector>

#include "screens/gemcrest.h"

namespace {

// Every line of the file; false when it cannot be opened.
bool ReadLines(const char* path, std::vector<std::string>* lines) {
    const int32_t stream = OpenFileForReading(path);
    if (stream == 0) return false;
    while (!StreamAtEnd(stream))
        lines->push_back(ReadStreamLine(stream).c_str());
    CloseStream(stream);
    return true;
}

void WriteLines(const char* path, const std::vector<std::string>& lines) {
    const int32_t stream = OpenFileForWriting(path);
    if (stream == 0) {
        GameLog(std::string("cannot write ") + path);
        return;
    }
    for (const std::string& line : lines)
        WriteStreamLine(stream, line.c_str());
    CloseStream(stream);
}

}  // namespace

GameSettings LoadSettings() {
    std::vector<std::string> lines;
    if (ReadLines(kSettingsFile, &lines)) {
        if (std::optional<GameSettings> settings = ParseSettings(lines)) return *settings;
        GameLog(std::string(kSettingsFile) + " is damaged: ignored, defaults written");
    }
    const GameSettings defaults;
    WriteLines(kSettingsFile, FormatSettings(defaults));
    return defaults;
}

ScoreTable LoadScores() {
    std::vector<std::string> lines;
    if (ReadLines(kScoreFile, &lines)) {
        if (std::optional<ScoreTable> table = ParseScoreTable(lines)) return *table;
        GameLog(std::string(kScoreFile) + " is damaged: ignored, an empty table written");
    }
    const ScoreTable empty;
    SaveScores(empty);
    return empty;
}

void SaveScores(const ScoreTable& table) {
    WriteLines(kScoreFile, FormatScoreTable(table));
}
