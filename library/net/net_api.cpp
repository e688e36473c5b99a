// The public network functions: one process-wide NetSession behind the flat interface, plus the
// hooks that let tests choose the peer and the clock.
#include "ardelix/net.h"
#include "ardelix/time.h"
#include "net/net_hooks.h"

namespace {

// Forwards every public call to a single session object that comes into being on first use. Range
// checks on slots and indexes are left to that object, and strings go on as plain char pointers
// without a length. The two hook setters do a little more: they swap a null for the default before
// passing it on.
double TimerSeconds() {
    return AppTimer(APP_TIMER_ABSOLUTE_TIME);
}

// Built by whichever public function is called first, so initialisation order between source files
// does not matter. C++ runs the initialiser once even when threads arrive together, but that
// covers construction only, not the calls made on the session afterwards.
NetSession& Network() {
    static NetSession session(CreatePlatformNetPeer, TimerSeconds);
    return session;
}

}  // namespace

// The session starts with the platform factory even when this is the first call; the replacement
// follows at once.
void SetNetPeerFactory(NetPeerFactory factory) {
    Network().SetPeerFactory(factory ? factory : CreatePlatformNetPeer);
}

void SetNetClock(NetClock clock) {
    Network().SetClock(clock ? clock : TimerSeconds);
}

int32_t FindNetSessions() {
    return Network().FindSessions();
}

EngineString FoundSessionHost(int32_t index) {
    return Network().FoundSessionHost(index);
}

// With no length passed on, a NUL inside either name ends it there.
bool HostNetSession(const EngineString& playerName, const EngineString& sessionName,
                    int32_t maxPlayers) {
    return Network().Host(playerName.c_str(), sessionName.c_str(), maxPlayers);
}

bool JoinNetSession(const EngineString& playerName, const EngineString& hostName) {
    return Network().Join(playerName.c_str(), hostName.c_str());
}

void LeaveNetSession() {
    Network().Leave();
}

// Takes the same path as LeaveNetSession. The session object itself stays until process exit, so
// later calls still reach it.
void ShutdownNetwork() {
    // The peer's Close and the release of every object are one step in Leave.
    Network().Leave();
}

void UpdateNetwork() {
    Network().Update();
}

void QueueNetText(const EngineString& text) {
    Network().QueueText(text.c_str());
}

void QueueNetVector(float x, float y, float z) {
    Network().QueueVector(x, y, z);
}

void QueueNetBlock(const NetBlock& block) {
    Network().QueueBlock(block);
}

void QueueNetData(const void* data, int32_t length) {
    Network().QueueData(data, length);
}

void SendNetTextTo(int32_t slot, const EngineString& text) {
    Network().SendTextTo(slot, text.c_str());
}

void BroadcastNetText(const EngineString& text) {
    Network().BroadcastText(text.c_str());
}

int32_t NetPlayerCount() {
    return Network().PlayerCount();
}

EngineString NetPlayerName(int32_t slot) {
    return Network().PlayerName(slot);
}

EngineString NetPlayerAddress(int32_t slot) {
    return Network().PlayerAddress(slot);
}

int32_t NetPlayerTextCount(int32_t slot) {
    return Network().TextCount(slot);
}

EngineString NetPlayerText(int32_t slot, int32_t k) {
    return Network().Text(slot, k);
}

int32_t NetPlayerVectorCount(int32_t slot) {
    return Network().VectorCount(slot);
}

NetVector NetPlayerVector(int32_t slot, int32_t k) {
    return Network().Vector(slot, k);
}

int32_t NetPlayerBlockCount(int32_t slot) {
    return Network().BlockCount(slot);
}

NetBlock NetPlayerBlock(int32_t slot, int32_t k) {
    return Network().Block(slot, k);
}

// The pointer carries no length; NetPlayerDataSize gives it for the same slot.
const void* NetPlayerData(int32_t slot) {
    return Network().Data(slot);
}

int32_t NetPlayerDataSize(int32_t slot) {
    return Network().DataSize(slot);
}

int32_t NetPort() {
    return Network().Port();
}

float NetPingTimer() {
    return Network().PingTimer();
}

float NetPingInterval() {
    return Network().PingInterval();
}
