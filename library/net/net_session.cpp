// The network module's rules over NetPeer. Every entry point takes the one lock while it reads or
// changes the module's state, and calls the peer only after letting it go (the handler's own
// queries aside): a peer may wait for its worker threads inside a call, and they may be waiting
// for the lock in the handler.
#include "net/net_session.h"

#include <cstring>
#include <utility>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Copies at most size - 1 bytes and terminates, as the fixed name fields hold them.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    // Keeps one byte free for the NUL: in a 16-byte field a 20-character text is cut to 15. The
    // memset after it writes that NUL and also wipes what a longer earlier text left behind.
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

NetVector EmptyVector() {
    return NetVector{-1.0f, -1.0f, -1.0f};
}

// Collects the values of one received batch into a player's lists.
class SlotFiller : public NetBatchVisitor {
public:
    // A null slot stands for a sender without a place in the table: the batch is still walked, and
    // each callback drops what it gets. The caller holds the session's lock throughout, because
    // slot and retired belong to the session.
    SlotFiller(PlayerSlot* slot, NetPeer* peer, NetPlayerId sender,
               std::vector<std::unique_ptr<uint8_t[]>>& retired)
        : slot(slot), peer(peer), sender(sender), retired(retired) {}

    void OnPing() override {
        if (!slot) return;
        uint32_t milliseconds = 0;
        if (peer->GetRoundTripMilliseconds(sender, &milliseconds))
            slot->sendInterval = AdaptSendInterval(slot->sendInterval, milliseconds * 0.001f);
    }
    void OnText(const char* text, uint32_t length) override {
        if (!slot) return;
        slot->texts.emplace_back(text, int32_t(length));
        slot->textTimer = 0;
    }
    void OnVector(float x, float y, float z) override {
        if (slot) slot->vectors.push_back(NetVector{x, y, z});
    }
    void OnBlock(const uint8_t* block64) override {
        if (!slot) return;
        NetBlock block;
        std::memcpy(block.bytes, block64, sizeof block.bytes);
        slot->blocks.push_back(block);
    }
    void OnData(const uint8_t* data, uint32_t length) override {
        if (!slot) return;
        if (slot->data) retired.push_back(std::move(slot->data));
        // One spare byte so that a zero-length block still has an address.
        slot->data.reset(new uint8_t[size_t(length) + 1]);
        if (length) std::memcpy(slot->data.get(), data, length);
        slot->dataSize = length;
    }

private:
    PlayerSlot* slot;
    NetPeer* peer;
    NetPlayerId sender;
    std::vector<std::unique_ptr<uint8_t[]>>& retired;
};

}  // namespace

void NetSession::SetPeerFactory(NetPeerFactory replacement) {
    Guard hold(lock);
    factory = replacement;
}

void NetSession::SetClock(NetClock replacement) {
    Guard hold(lock);
    clock = replacement;
    // The two clocks may count from different points, so the time of the last update is taken
    // anew; otherwise the next step would be the difference between two unrelated scales.
    lastUpdateTime = clock();
}

// Needs the lock held. A running module is left as it is, so searching and then hosting share one
// peer. When the factory or Initialize fails, netReady stays false and the new peer is destroyed,
// so the next call tries again from the start.
bool NetSession::StartUp() {
    if (netReady) return true;
    std::unique_ptr<NetPeer> peer = factory ? factory() : nullptr;
    if (!peer || !peer->Initialize(this)) return false;
    netPeer = std::move(peer);
    netPort = int32_t(kNetPort);
    pingTimer = 0;
    pingInterval = kNetPingInterval;
    netPlayerCount = 0;
    foundSessionCount = 0;
    outgoingBatch.Clear();
    // A new session starts with an empty table; the slots keep their last values for reading.
    for (PlayerSlot& slot : players)
        slot.active = false;
    // PlanUpdate leaves this time alone while the module is stopped, so without the new stamp the
    // first update would count the whole pause as one step and could ping or time players out at
    // once.
    lastUpdateTime = clock();
    netReady = true;
    return true;
}

int32_t NetSession::FindSessions() {
    NetPeer* peer;
    {
        Guard hold(lock);
        if (!StartUp()) return 0;
        foundSessionCount = 0;
        peer = netPeer.get();
    }
    // Not under the lock: the answers come in through the handler while the search runs.
    peer->EnumHosts(kNetPort);
    Guard hold(lock);
    return foundSessionCount;
}

EngineString NetSession::FoundSessionHost(int32_t index) {
    Guard hold(lock);
    if (index < 0 || index >= foundSessionCount) return EngineString();
    return EngineString(foundSessions[index].hostName);
}

NetPeer* NetSession::StartAs(const char* playerName) {
    Guard hold(lock);
    if (!StartUp()) return nullptr;
    localPlayerName = playerName ? playerName : "";
    return netPeer.get();
}

bool NetSession::Host(const char* playerName, const char* sessionName, int32_t maxPlayers) {
    NetPeer* peer = StartAs(playerName);
    if (!peer) return false;
    peer->SetPeerInfo(playerName ? playerName : "");
    // A limit of zero or less goes out as 0, which the own transport takes as no limit; a bare
    // cast would turn -1 into 4294967295.
    return peer->Host(kNetPort, sessionName ? sessionName : "",
                      maxPlayers > 0 ? uint32_t(maxPlayers) : 0);
}

// With the own transport, true means only that the attempt has begun: its outcome arrives later as
// a ConnectComplete message, and players appear through CreatePlayer.
bool NetSession::Join(const char* playerName, const char* hostName) {
    NetPeer* peer = StartAs(playerName);
    if (!peer) return false;
    peer->SetPeerInfo(playerName ? playerName : "");
    return peer->Connect(kNetPort, hostName ? hostName : "");
}

// Takes the lock twice with Close between. The first part stops the module and takes the peer out,
// so a second Leave, such as the destructor's, returns at once; the second part empties the table
// when no peer is left to write to it.
void NetSession::Leave() {
    std::unique_ptr<NetPeer> peer;
    {
        Guard hold(lock);
        if (!netReady) return;
        netReady = false;
        outgoingBatch.Clear();
        peer = std::move(netPeer);
    }
    // Messages that arrive while closing find the module stopped and are ignored.
    peer->Close();
    peer.reset();
    Guard hold(lock);
    for (PlayerSlot& slot : players)
        slot.active = false;
    netPlayerCount = 0;
    // Frees only the replaced blocks. Each slot keeps its current one, so the values last received
    // can still be read after leaving.
    retiredData.clear();
}

void NetSession::Update() {
    PeerCalls calls;
    NetPeer* peer = PlanUpdate(calls);
    if (peer) calls.Run(*peer);
}

NetPeer* NetSession::PlanUpdate(PeerCalls& calls) {
    Guard hold(lock);
    if (!netReady) return nullptr;
    const double now = clock();
    const float dt = float(now - lastUpdateTime);
    lastUpdateTime = now;
    // Here end the pointers that Data gave out before a newer block came in; the program must ask
    // again after each update.
    retiredData.clear();

    pingTimer += dt;
    if (pingTimer > pingInterval) {
        calls.ping.AppendPing();
        for (const PlayerSlot& slot : players) {
            if (slot.active) calls.list.push_back({PeerCalls::SendPing, slot.playerId});
        }
        pingTimer = 0;
    }

    for (PlayerSlot& slot : players) {
        if (!slot.active) continue;
        slot.sendTimer += dt;
        slot.textTimer += dt;
        // sendTimer starts over with every due send below, so with an interval of 0.33 it passes
        // 20 only when a single step is that long, as after a stall. It is not reset here, so
        // Destroy is asked for again in each update until the slot is empty.
        if (slot.sendTimer > kNetPlayerTimeout) {
            // The slot empties when the peer reports the player destroyed; nothing more is sent.
            calls.list.push_back({PeerCalls::Destroy, slot.playerId});
            continue;
        }
        if (slot.textTimer > slot.textLifetime) {
            slot.textTimer = 0;
            slot.texts.clear();
        }
        if (slot.sendTimer > slot.sendInterval) {
            if (!outgoingBatch.Empty()) calls.list.push_back({PeerCalls::SendState, slot.playerId});
            slot.sendTimer = 0;
        }
    }
    // The batch is copied once and only if at least one player is due; Run sends these bytes after
    // the lock is released, when outgoingBatch may already hold new values.
    for (const PeerCalls::Call& call : calls.list) {
        if (call.kind == PeerCalls::SendState) {
            calls.state = outgoingBatch.Bytes();
            break;
        }
    }
    // Values live for one update, also for players who were not due. With an interval of 0.33 and
    // updates 0.1 apart, the timer reads 0.1, 0.2, 0.3, 0.4, so such a player gets every fourth
    // batch.
    outgoingBatch.Clear();
    return netPeer.get();
}

void NetSession::PeerCalls::Run(NetPeer& peer) const {
    for (const Call& call : list) {
        switch (call.kind) {
            case SendPing:
                peer.SendTo(call.player, ping.Bytes().data(), uint32_t(ping.Bytes().size()),
                            kNetSendNoComplete | kNetSendPriorityHigh);
                break;
            case SendText:
                peer.SendTo(call.player, text.Bytes().data(), uint32_t(text.Bytes().size()),
                            kNetSendNoComplete | kNetSendPriorityHigh);
                break;
            case SendState:
                peer.SendTo(call.player, state.data(), uint32_t(state.size()), kNetSendNoComplete);
                break;
            case Destroy:
                peer.DestroyPeer(call.player);
                break;
        }
    }
}

void NetSession::QueueText(const char* text) {
    Guard hold(lock);
    outgoingBatch.AppendText(text);
}

void NetSession::QueueVector(float x, float y, float z) {
    Guard hold(lock);
    outgoingBatch.AppendVector(x, y, z);
}

void NetSession::QueueBlock(const NetBlock& block) {
    Guard hold(lock);
    outgoingBatch.AppendBlock(block.bytes);
}

void NetSession::QueueData(const void* data, int32_t length) {
    // Checked before the cast, which would turn -1 into a length of 4294967295.
    if (length < 0) return;
    Guard hold(lock);
    outgoingBatch.AppendData(data, uint32_t(length));
}

// Goes out at once in a batch of its own, leaving outgoingBatch and the player's send timer
// untouched. The id is copied under the lock because the slot may pass to another player before
// Run.
void NetSession::SendTextTo(int32_t slot, const char* text) {
    PeerCalls calls;
    NetPeer* peer = nullptr;
    {
        Guard hold(lock);
        const PlayerSlot* target = Slot(slot);
        if (!netReady || !target || !target->active) return;
        calls.list.push_back({PeerCalls::SendText, target->playerId});
        peer = netPeer.get();
    }
    calls.text.AppendText(text);
    calls.Run(*peer);
}

void NetSession::BroadcastText(const char* text) {
    PeerCalls calls;
    NetPeer* peer = nullptr;
    {
        Guard hold(lock);
        if (!netReady) return;
        for (const PlayerSlot& slot : players) {
            if (slot.active) calls.list.push_back({PeerCalls::SendText, slot.playerId});
        }
        peer = netPeer.get();
    }
    calls.text.AppendText(text);
    calls.Run(*peer);
}

// Checks the range only, not whether the slot is active: readers can thus still see the last
// values of a player who has left.
PlayerSlot* NetSession::Slot(int32_t slot) {
    return slot >= 0 && slot < kNetPlayerSlots ? &players[slot] : nullptr;
}

PlayerSlot* NetSession::ActiveSlot(NetPlayerId id) {
    for (PlayerSlot& slot : players) {
        if (slot.active && slot.playerId == id) return &slot;
    }
    return nullptr;
}

int32_t NetSession::PlayerCount() {
    Guard hold(lock);
    return netPlayerCount;
}

namespace {

// Entry k of a received list, or the list's empty value past its end.
template <typename T>
T ListEntry(const std::vector<T>& list, int32_t k, T empty) {
    return k >= 0 && size_t(k) < list.size() ? list[size_t(k)] : empty;
}

}  // namespace

EngineString NetSession::PlayerName(int32_t slot) {
    return ReadSlot(slot, EngineString(), [](const PlayerSlot& s) { return EngineString(s.name); });
}

EngineString NetSession::PlayerAddress(int32_t slot) {
    return ReadSlot(slot, EngineString(),
                    [](const PlayerSlot& s) { return EngineString(s.address); });
}

int32_t NetSession::TextCount(int32_t slot) {
    return ReadSlot(slot, 0, [](const PlayerSlot& s) { return int32_t(s.texts.size()); });
}

EngineString NetSession::Text(int32_t slot, int32_t k) {
    return ReadSlot(slot, EngineString(),
                    [&](const PlayerSlot& s) { return ListEntry(s.texts, k, EngineString()); });
}

int32_t NetSession::VectorCount(int32_t slot) {
    return ReadSlot(slot, 0, [](const PlayerSlot& s) { return int32_t(s.vectors.size()); });
}

NetVector NetSession::Vector(int32_t slot, int32_t k) {
    return ReadSlot(slot, EmptyVector(),
                    [&](const PlayerSlot& s) { return ListEntry(s.vectors, k, EmptyVector()); });
}

int32_t NetSession::BlockCount(int32_t slot) {
    return ReadSlot(slot, 0, [](const PlayerSlot& s) { return int32_t(s.blocks.size()); });
}

NetBlock NetSession::Block(int32_t slot, int32_t k) {
    return ReadSlot(slot, NetBlock{},
                    [&](const PlayerSlot& s) { return ListEntry(s.blocks, k, NetBlock{}); });
}

// The caller reads the block without the lock. That holds because a newer batch moves the block to
// retiredData instead of freeing it, and only the next update or Leave releases it.
const void* NetSession::Data(int32_t slot) {
    return ReadSlot(slot, static_cast<const void*>(nullptr),
                    [](const PlayerSlot& s) { return static_cast<const void*>(s.data.get()); });
}

int32_t NetSession::DataSize(int32_t slot) {
    return ReadSlot(slot, 0, [](const PlayerSlot& s) { return s.data ? int32_t(s.dataSize) : 0; });
}

int32_t NetSession::Port() {
    Guard hold(lock);
    return netPort;
}

float NetSession::PingTimer() {
    Guard hold(lock);
    return pingTimer;
}

float NetSession::PingInterval() {
    Guard hold(lock);
    return pingInterval;
}

// ---- Messages from the peer ---------------------------------------------------------------------

void NetSession::HandleNetMessage(const NetPeerMessage& message) {
    // Runs on the peer's thread. The netPeer calls made below under this lock rely on the peer
    // raising messages without its own lock held; otherwise the two locks could be taken in
    // opposite orders.
    Guard hold(lock);
    if (!netReady) return;
    switch (message.kind) {
        case NetMessageKind::CreatePlayer:
            OnCreatePlayer(message.playerId);
            break;
        case NetMessageKind::DestroyPlayer:
            if (PlayerSlot* slot = ActiveSlot(message.playerId)) {
                slot->active = false;
                --netPlayerCount;
            }
            break;
        case NetMessageKind::IndicateConnect:
            if (message.reply) *message.reply = localPlayerName;
            break;
        case NetMessageKind::ConnectComplete:
            if (!message.result) break;
            // The host's slot has to exist by now, so the peer must report the host's CreatePlayer
            // before ConnectComplete; otherwise the host's name is dropped.
            for (PlayerSlot& slot : players) {
                if (slot.active && slot.isHost) {
                    CopyField(slot.name, message.replyText);
                    break;
                }
            }
            break;
        case NetMessageKind::HostMigrate:
            // The old host's slot is not touched; the own transport reports its DestroyPlayer
            // first. When this player is the new host nothing is marked, as the local player has
            // no slot.
            if (PlayerSlot* slot = ActiveSlot(message.playerId)) slot->isHost = true;
            break;
        case NetMessageKind::PeerInfo:
            if (PlayerSlot* slot = ActiveSlot(message.playerId)) {
                NetPlayerDetails details;
                if (netPeer->GetPeerInfo(message.playerId, &details))
                    CopyField(slot->name, details.name);
            }
            break;
        case NetMessageKind::EnumHostsResponse:
            OnEnumResponse(message);
            break;
        case NetMessageKind::Receive:
            OnReceive(message.playerId, message.data, message.size);
            break;
    }
}

void NetSession::OnCreatePlayer(NetPlayerId id) {
    NetPlayerDetails details;
    netPeer->GetPeerInfo(id, &details);
    std::string hostName;
    netPeer->GetPeerHostName(id, &hostName);
    if (details.flags & kNetPlayerLocal) return;
    if (ActiveSlot(id)) return;  // a peer that reports the same player twice gets one slot
    // With all slots taken the loop runs out and the player stays unlisted; what it sends then
    // reaches SlotFiller with a null slot.
    for (PlayerSlot& slot : players) {
        if (slot.active) continue;
        slot.active = true;
        slot.isHost = (details.flags & kNetPlayerHost) != 0;
        slot.playerId = id;
        // The host's name arrives with the connect reply; other players bring their own.
        CopyField(slot.name, details.flags == 0 ? details.name : std::string());
        CopyField(slot.address, hostName);
        slot.sendTimer = 0;
        slot.sendInterval = kNetInitialSendInterval;
        slot.texts.clear();
        slot.textLifetime = kNetTextLifetime;
        slot.textTimer = 0;
        ++netPlayerCount;
        return;
    }
}

// A batch replaces the sender's values as a whole: one that holds a single vector leaves texts and
// blocks empty. The data block is moved out, not freed, as the program may still be reading it.
void NetSession::OnReceive(NetPlayerId sender, const uint8_t* data, uint32_t size) {
    PlayerSlot* slot = ActiveSlot(sender);
    if (slot) {
        slot->texts.clear();
        slot->vectors.clear();
        slot->blocks.clear();
        if (slot->data) retiredData.push_back(std::move(slot->data));
        slot->dataSize = 0;
    }
    SlotFiller filler(slot, netPeer.get(), sender, retiredData);
    ReadNetBatch(data, size, filler);
}

void NetSession::OnEnumResponse(const NetPeerMessage& message) {
    // The own transport asks up to three times per search, so a host can answer more than once;
    // the instance id keeps it to one entry.
    for (int32_t i = 0; i < foundSessionCount; ++i) {
        if (std::memcmp(foundSessions[i].instance, message.sessionInstance, kNetGuidSize) == 0)
            return;
    }
    if (foundSessionCount >= kNetFoundSessionSlots) return;
    FoundSession& found = foundSessions[foundSessionCount++];
    CopyField(found.hostName, message.hostName);
    CopyField(found.sessionName, message.sessionName);
    std::memcpy(found.instance, message.sessionInstance, kNetGuidSize);
}
