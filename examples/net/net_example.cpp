// A shared pointer board: every player's mouse position travels as a vector in the state batch
// and is drawn as a circle with the player's name; while the left button is held, a greeting goes
// along in the same batch (a text lasts until that player's next batch, so it is sent every frame).
//   example_net host NAME          hosts a session on this machine
//   example_net join NAME [HOST]   joins HOST, or the first session a search finds
// Close the window to leave.
#include <cstdio>
#include <cstring>

#include "ardelix.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;

// The command line split into at most three words.
int SplitWords(char (&words)[3][64]) {
    const EngineString line = GetCommandLineText();
    int count = 0;
    const char* p = line.c_str();
    while (*p && count < 3) {
        while (*p == ' ')
            ++p;
        size_t n = 0;
        while (p[n] && p[n] != ' ')
            ++n;
        if (n == 0) break;
        const size_t kept = n < 63 ? n : 63;
        std::memcpy(words[count], p, kept);
        words[count][kept] = '\0';
        ++count;
        p += n;
    }
    return count;
}

bool StartSession(char (&words)[3][64], int count) {
    if (count >= 2 && std::strcmp(words[0], "host") == 0)
        return HostNetSession(words[1], "Ardelix example", 8);
    if (count >= 2 && std::strcmp(words[0], "join") == 0) {
        if (count == 3) return JoinNetSession(words[1], words[2]);
        return FindNetSessions() > 0 && JoinNetSession(words[1], FoundSessionHost(0));
    }
    return false;
}

}  // namespace

int GameMain() {
    char words[3][64] = {};
    const int count = SplitWords(words);
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix network example");
    const bool inSession = StartSession(words, count);
    EngineString status = inSession ? "in session" : "usage: host NAME | join NAME [HOST]";
    while (PumpFrame()) {
        QueueNetVector(float(GetMouseX()), float(GetMouseY()), 0);
        if (IsMouseDown(1)) QueueNetText(EngineString("hello from ") + words[1]);
        UpdateNetwork();

        ClearScreen();
        SetDrawColorRGBA(255, 255, 255, 255);
        DrawTextAt(4, 4, status, 0, 0);
        DrawEllipse(GetMouseX() - 6, GetMouseY() - 6, 12, 12, 1);
        for (int32_t slot = 0, line = 1; slot < 10; ++slot) {
            if (NetPlayerVectorCount(slot) == 0) continue;
            const NetVector v = NetPlayerVector(slot, 0);
            SetDrawColorRGBA(255, 200, 0, 255);
            DrawEllipse(int(v.x) - 6, int(v.y) - 6, 12, 12, 0);
            DrawTextAt(int(v.x) + 8, int(v.y) - 6, NetPlayerName(slot), 0, 0);
            if (NetPlayerTextCount(slot) > 0)
                DrawTextAt(4, 4 + 16 * line++, NetPlayerText(slot, 0), 0, 0);
        }
        PresentFrame();
    }
    LeaveNetSession();
    return 0;
}
