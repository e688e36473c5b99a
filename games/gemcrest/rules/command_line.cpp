// Command words: [host NAME | join NAME [ADDRESS]] [--autopilot SEED] [--seconds N]
// [--linger N] [--last-frame FILE], switches in any position.
#include "rules/command_line.h"

#include <vector>

#include "rules/text_lines.h"

// Reads the text in one pass, splitting it into switches and plain words, and then lets the plain
// words choose the play mode. A switch takes the word after it as its value, whatever that word
// looks like. One bad word anywhere gives nothing at all, never a half-filled command. With no
// plain words the mode stays Single and the switches still apply.
std::optional<CommandLine> ParseCommandLine(const std::string& text) {
    const std::vector<std::string> words = SplitWords(text);
    CommandLine command;
    std::vector<std::string> plain;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind("--", 0) != 0) {
            plain.push_back(word);
            continue;
        }
        if (i + 1 >= words.size()) return std::nullopt;
        const std::string& value = words[++i];
        int32_t number = 0;
        // Tested before the number check because a file name is free text. The remaining switches
        // need a whole number of at least 0.
        if (word == "--last-frame") {
            command.lastFrameFile = value;
        } else if (!ParseWhole(value, &number) || number < 0) {
            return std::nullopt;
        } else if (word == "--autopilot") {
            command.autopilot = true;
            command.autopilotSeed = static_cast<uint32_t>(number);
        } else if (word == "--seconds") {
            command.seconds = number;
        } else if (word == "--linger") {
            command.lingerSeconds = static_cast<float>(number);
        } else {
            return std::nullopt;
        }
    }
    if (plain.empty()) return command;
    // The sizes count the mode word itself, so "join ann" has two words and a third is the
    // address.
    if (plain[0] == "host" && plain.size() == 2) {
        command.mode = PlayMode::Host;
    } else if (plain[0] == "join" && (plain.size() == 2 || plain.size() == 3)) {
        command.mode = PlayMode::Join;
        if (plain.size() == 3) command.address = plain[2];
    } else {
        return std::nullopt;
    }
    command.name = CleanPlayerName(plain[1]);
    return command;
}
