// The network module's state and rules: the player table with each player's received values, the
// found-session list, the outgoing batch, pings and the per-player send timers. It talks to the
// network only through NetPeer and reads time only through the clock it is given, so the whole
// module runs natively under test. One lock guards all of it: peers call HandleNetMessage on their
// own threads while the program's thread queues, reads and updates.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ardelix/net.h"
#include "ardelix/strings.h"
#include "net/net_batch.h"
#include "net/net_peer.h"

constexpr int32_t kNetPlayerSlots = 10;
constexpr int32_t kNetFoundSessionSlots = 20;
constexpr float kNetPingInterval = 10.0f;
constexpr float kNetPlayerTimeout = 20.0f;
constexpr float kNetTextLifetime = 10.0f;
constexpr float kNetInitialSendInterval = 0.33f;

// The table's text fields hold a name of 29 and an address of 15 characters with their NUL.
constexpr size_t kNetNameFieldSize = 30;
constexpr size_t kNetAddressFieldSize = 16;

struct PlayerSlot {
    bool active = false;
    bool isHost = false;
    NetPlayerId playerId = 0;
    char name[kNetNameFieldSize] = {};
    char address[kNetAddressFieldSize] = {};
    float sendTimer = 0;
    float sendInterval = kNetInitialSendInterval;
    float textTimer = 0;
    float textLifetime = kNetTextLifetime;
    std::vector<EngineString> texts;
    std::vector<NetBlock> blocks;
    std::vector<NetVector> vectors;
    std::unique_ptr<uint8_t[]> data;
    uint32_t dataSize = 0;
};

struct FoundSession {
    char hostName[kNetAddressFieldSize] = {};
    char sessionName[kNetNameFieldSize] = {};
    uint8_t instance[kNetGuidSize] = {};
};

using NetPeerFactory = std::unique_ptr<NetPeer> (*)();
using NetClock = double (*)();  // seconds on any steady scale

class NetSession : public NetMessageHandler {
public:
    NetSession(NetPeerFactory factory, NetClock clock) : factory(factory), clock(clock) {}
    ~NetSession() override { Leave(); }

    void SetPeerFactory(NetPeerFactory replacement);
    void SetClock(NetClock replacement);

    int32_t FindSessions();
    EngineString FoundSessionHost(int32_t index);
    bool Host(const char* playerName, const char* sessionName, int32_t maxPlayers);
    bool Join(const char* playerName, const char* hostName);
    void Leave();
    void Update();

    void QueueText(const char* text);
    void QueueVector(float x, float y, float z);
    void QueueBlock(const NetBlock& block);
    void QueueData(const void* data, int32_t length);
    void SendTextTo(int32_t slot, const char* text);
    void BroadcastText(const char* text);

    int32_t PlayerCount();
    EngineString PlayerName(int32_t slot);
    EngineString PlayerAddress(int32_t slot);
    int32_t TextCount(int32_t slot);
    EngineString Text(int32_t slot, int32_t k);
    int32_t VectorCount(int32_t slot);
    NetVector Vector(int32_t slot, int32_t k);
    int32_t BlockCount(int32_t slot);
    NetBlock Block(int32_t slot, int32_t k);
    const void* Data(int32_t slot);
    int32_t DataSize(int32_t slot);
    int32_t Port();
    float PingTimer();
    float PingInterval();

    void HandleNetMessage(const NetPeerMessage& message) override;

private:
    // Reads one slot under the lock: `read` sees it, or `fallback` comes back for a slot number
    // out of range.
    template <typename Result, typename Read>
    Result ReadSlot(int32_t slot, Result fallback, Read read) {
        std::lock_guard<std::recursive_mutex> hold(lock);
        const PlayerSlot* s = Slot(slot);
        return s ? read(*s) : fallback;
    }

    // What an update or an immediate text asks of the peer, decided under the lock and carried
    // out after it, in order.
    struct PeerCalls {
        enum Kind { SendPing, SendText, SendState, Destroy };
        struct Call {
            Kind kind;
            NetPlayerId player;
        };
        std::vector<Call> list;
        NetBatchWriter ping;
        NetBatchWriter text;
        std::vector<uint8_t> state;
        void Run(NetPeer& peer) const;
    };

    bool StartUp();
    // Starts the module if needed and notes the local player's name; the peer, or null.
    NetPeer* StartAs(const char* playerName);
    NetPeer* PlanUpdate(PeerCalls& calls);
    PlayerSlot* ActiveSlot(NetPlayerId id);
    PlayerSlot* Slot(int32_t slot);
    void OnCreatePlayer(NetPlayerId id);
    void OnReceive(NetPlayerId sender, const uint8_t* data, uint32_t size);
    void OnEnumResponse(const NetPeerMessage& message);

    NetPeerFactory factory;
    NetClock clock;
    std::recursive_mutex lock;

    bool netReady = false;
    std::unique_ptr<NetPeer> netPeer;
    int32_t netPort = 0;
    float pingTimer = 0;
    float pingInterval = kNetPingInterval;
    double lastUpdateTime = 0;
    int32_t netPlayerCount = 0;
    std::string localPlayerName;
    PlayerSlot players[kNetPlayerSlots];
    FoundSession foundSessions[kNetFoundSessionSlots];
    int32_t foundSessionCount = 0;
    NetBatchWriter outgoingBatch;
    // Data blocks replaced by newer ones stay alive until the program's next update, so a pointer
    // the program just read does not vanish under it when a batch arrives on a worker thread.
    std::vector<std::unique_ptr<uint8_t[]>> retiredData;
};
