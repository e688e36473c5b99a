// What the command line asks for: single play, hosting or joining (with the player's name and
// the host's address), and the switches tests use: an autopilot in place of the keyboard, a match
// of fixed length after which the program ends by itself, and a file for its last frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class PlayMode { Single, Host, Join };

struct CommandLine {
    PlayMode mode = PlayMode::Single;
    std::string name;     // empty: the settings' name
    std::string address;  // join only; empty: search the local network
    bool autopilot = false;
    uint32_t autopilotSeed = 0;
    int32_t seconds = 0;         // > 0: the match lasts this long and the program then ends
    float lingerSeconds = 3.0f;  // with seconds: how long the result stays before the end
    std::string lastFrameFile;   // where the last frame is saved when the program ends
};

// Nothing for words it does not know or a switch without its value.
std::optional<CommandLine> ParseCommandLine(const std::string& text);
