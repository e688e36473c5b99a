// The network link to the one other copy: hosting or joining (by address, or the first session a
// search finds), and every frame one state batch each way: the craft as two vectors (position,
// heading) and the race line. The remote player is the one slot in use; when the player count
// drops back to zero that player has left.
#include "screens/gemcrest.h"

namespace {

struct Link {
    bool inSession = false;
    uint32_t lastTry = 0;
    int32_t slot = -1;
};

Link link;

bool TryToStart(const CommandLine& command, const std::string& name) {
    if (command.mode == PlayMode::Host) return HostNetSession(name.c_str(), "Gemcrest", 2);
    if (!command.address.empty()) return JoinNetSession(name.c_str(), command.address.c_str());
    return FindNetSessions() > 0 && JoinNetSession(name.c_str(), FoundSessionHost(0));
}

int32_t FindRemoteSlot() {
    for (int32_t slot = 0; slot < 10; ++slot)
        if (!NetPlayerName(slot).IsEmpty() || NetPlayerVectorCount(slot) > 0) return slot;
    return 0;
}

}  // namespace

bool StartSession(const CommandLine& command, const std::string& name) {
    link.lastTry = GetMilliseconds();
    link.inSession = TryToStart(command, name);
    GameLog(std::string(command.mode == PlayMode::Host ? "hosting" : "joining") +
            (link.inSession ? " started" : " not started yet"));
    return link.inSession;
}

void KeepJoining(const CommandLine& command, const std::string& name) {
    if (link.inSession || GetMilliseconds() - link.lastTry < 1000) return;
    StartSession(command, name);
}

bool InSession() {
    return link.inSession;
}

void ExchangeState(const CraftState& local, const std::string& raceLine, RemoteView& remote,
                   bool* left) {
    *left = false;
    if (!link.inSession) return;
    QueueNetVector(local.at.x, 0, local.at.z);
    QueueNetVector(local.heading, local.speed, 0);
    QueueNetText(raceLine.c_str());
    UpdateNetwork();

    const bool present = NetPlayerCount() > 0;
    if (present && !remote.present) {
        link.slot = FindRemoteSlot();
        remote = RemoteView();
        remote.present = true;
    }
    if (!present && remote.present) {
        remote.present = false;
        *left = true;
        return;
    }
    if (!present) return;
    const std::string name = NetPlayerName(link.slot).c_str();
    if (!name.empty()) remote.name = CleanPlayerName(name);
    if (NetPlayerVectorCount(link.slot) >= 2) {
        const NetVector at = NetPlayerVector(link.slot, 0);
        const NetVector motion = NetPlayerVector(link.slot, 1);
        remote.craft.at = FieldPoint{at.x, at.z};
        remote.craft.heading = motion.x;
        remote.craft.speed = motion.y;
        remote.hasCraft = true;
    }
    for (int32_t k = 0; k < NetPlayerTextCount(link.slot); ++k)
        remote.raceLine = NetPlayerText(link.slot, k).c_str();
}

void EndSession() {
    if (!link.inSession) return;
    LeaveNetSession();
    link.inSession = false;
}
