// A chat between windows: one program hosts a session, others join it (on one machine, over
// 127.0.0.1), and every line typed and sent with Enter appears in every window. A newcomer greets
// the others by itself, so two windows started side by side already talk.
//   example_net host NAME          hosts a session on this machine
//   example_net join NAME [HOST]   joins HOST, or the first session a search finds
// Each program sends its last few lines, numbered, with every state batch; a receiver keeps the
// lines whose numbers it has not seen, so no line is lost between two batches. Escape quits.
#include <cstdio>
#include <cstring>
#include <deque>

#include "ardelix.h"
#include "example_frame.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kLinesResent = 5;
constexpr int kLinesShown = 14;

struct Command {
    char role[8] = {};
    char name[32] = {};
    char host[64] = {};
};

Command ReadCommandLine() {
    Command command;
    std::sscanf(GetCommandLineText().c_str(), "%7s %31s %63s", command.role, command.name,
                command.host);
    return command;
}

bool TryToStart(const Command& command) {
    if (std::strcmp(command.role, "host") == 0)
        return HostNetSession(command.name, "Ardelix chat", 8);
    if (command.host[0] != '\0') return JoinNetSession(command.name, command.host);
    return FindNetSessions() > 0 && JoinNetSession(command.name, FoundSessionHost(0));
}

// Lines this program said, with their numbers; the last few are sent with every batch.
struct Outbox {
    std::deque<EngineString> lines;
    int32_t said = 0;

    void Say(const EngineString& text) {
        lines.push_back(IntToString(++said) + "|" + text);
        if (lines.size() > kLinesResent) lines.pop_front();
    }
    void Queue() const {
        for (const EngineString& line : lines)
            QueueNetText(line);
    }
};

// Takes every line of the player in slot that is newer than the last one taken from it.
void CollectLines(int32_t slot, int32_t& lastSeen, std::deque<EngineString>& log) {
    for (int32_t k = 0; k < NetPlayerTextCount(slot); ++k) {
        const EngineString line = NetPlayerText(slot, k);
        const int32_t bar = FindSubstring(line, "|", 0);
        const int32_t number = ParseInteger(line);
        if (bar <= 0 || number <= lastSeen) continue;
        lastSeen = number;
        log.push_back(NetPlayerName(slot) + ": " + MidChars(line, bar + 1, StringLength(line)));
    }
}

}  // namespace

int GameMain() {
    const Command command = ReadCommandLine();
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle(EngineString("Ardelix chat: ") + command.name);
    if (command.name[0] == '\0') FailWithRuntimeError("usage: example_net host|join NAME [HOST]");

    bool inSession = TryToStart(command);
    uint32_t lastTry = GetMilliseconds();
    bool greeted = false;
    Outbox outbox;
    std::deque<EngineString> log;
    int32_t lastSeen[10] = {};
    EngineString typing;

    while (BeginExampleFrame()) {
        // A host may not be up yet when a window joins: try again every second.
        if (!inSession && GetMilliseconds() - lastTry > 1000) {
            inSession = TryToStart(command);
            lastTry = GetMilliseconds();
        }
        for (uint8_t c = ReadTypedChar(); c != 0; c = ReadTypedChar()) {
            if (c == 13 && !typing.IsEmpty()) {
                outbox.Say(typing);
                log.push_back(EngineString(command.name) + ": " + typing);
                typing = "";
            } else if (c == 8) {
                typing = LeftChars(typing, StringLength(typing) - 1);
            } else if (c >= 32 && StringLength(typing) < 40) {
                typing += char(c);
            }
        }
        if (!greeted && NetPlayerCount() > 0) {
            const EngineString hello = EngineString("hello, I am ") + command.name;
            outbox.Say(hello);
            log.push_back(EngineString(command.name) + ": " + hello);
            greeted = true;
        }
        outbox.Queue();
        UpdateNetwork();
        for (int32_t slot = 0; slot < 10; ++slot)
            CollectLines(slot, lastSeen[slot], log);
        while (log.size() > kLinesShown)
            log.pop_front();

        SetClearColorRGB(16, 32, 48);
        ClearScreen();
        SetDrawColorARGB(0xFF80C0FF);
        DrawTextAt(8, 6,
                   EngineString(command.role) + " " + command.name +
                       (inSession ? EngineString(", players: ") + IntToString(NetPlayerCount())
                                  : EngineString(", no session yet")),
                   0, 0);
        SetDrawColorARGB(0xFFFFFFFF);
        int y = 28;
        for (const EngineString& line : log) {
            DrawTextAt(8, y, line, 0, 0);
            y += 16;
        }
        SetDrawColorARGB(0xFF305070);
        DrawRectangle(4, kHeight - 26, kWidth - 8, 22, 1);
        SetDrawColorARGB(0xFFFFFF80);
        DrawTextAt(8, kHeight - 22, typing + "_", 0, 0);
        EndExampleFrame();
    }
    LeaveNetSession();
    return 0;
}
