// One player of the loopback session tests, used by the test itself and by the partner program it
// starts: every frame it queues its state (a text, a vector, a block and data made from its name),
// now and then sends a text at once to everyone, and checks what the other players sent it.
#pragma once

#include <string>
#include <vector>

void UseLoopbackNetwork();

class LoopbackPlayer {
public:
    LoopbackPlayer(std::string name, std::vector<std::string> expectedPeers)
        : name(std::move(name)), expectedPeers(std::move(expectedPeers)) {}

    // Plays frames until every expected peer is in the table and has been seen with its name,
    // address, text, vector, block, data and an immediate text; false when `seconds` run out.
    bool PlayUntilAllSeen(double seconds);
    // Plays frames for about `seconds` (so the others can finish their own checks).
    void PlayFor(double seconds);
    // Plays frames until no remote player is left; false when `seconds` run out.
    bool PlayUntilAlone(double seconds);
    // What is still missing, for failure messages.
    std::string Missing() const;

    static std::string TextOf(const std::string& player) { return "state of " + player; }

private:
    void Frame();
    void CheckPeers();

    std::string name;
    std::vector<std::string> expectedPeers;
    std::vector<std::string> seen;  // "peer:what" for every check passed
    double lastBroadcast = -1;
};
