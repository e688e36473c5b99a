// The recording peer and the fake clock the network module's tests run on.
#include "net/fake_net_peer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "ardelix/net.h"

namespace {

// The peers keep no state of their own; everything goes here, so a test can still read the records
// after the module has dropped its peer.
FakeNetWorld world;
double fakeTime = 0;

class FakeNetPeer : public NetPeer {
public:
    bool Initialize(NetMessageHandler* handler) override {
        // Raise calls through this pointer without a check, so a test can raise messages only
        // after the module has initialized a peer.
        world.handler = handler;
        return true;
    }
    bool SetPeerInfo(const std::string& name) override {
        world.publishedName = name;
        return true;
    }
    bool EnumHosts(uint32_t) override {
        ++world.searches;
        // The responses reach the handler on the caller's thread, before EnumHosts returns.
        for (const NetPeerMessage& response : world.enumResponses)
            world.Raise(response);
        return true;
    }
    bool Host(uint32_t, const std::string& sessionName, uint32_t maxPlayers) override {
        world.hostedSession = sessionName;
        world.hostedMaxPlayers = maxPlayers;
        return true;
    }
    bool Connect(uint32_t, const std::string& hostName) override {
        // The name is recorded even when it is empty and the connection fails.
        world.connectedHost = hostName;
        return !hostName.empty();
    }
    bool SendTo(NetPlayerId player, const uint8_t* data, uint32_t size, uint32_t flags) override {
        // The bytes are copied, so the record outlasts the caller's buffer.
        world.sends.push_back(FakeSend{player, std::vector<uint8_t>(data, data + size), flags});
        return true;
    }
    // Waiting for the worker takes precedence over the plain message; with both flags off, no
    // message is raised.
    bool DestroyPeer(NetPlayerId player) override {
        world.destroyed.push_back(player);
        if (world.destroyWaitsForWorker) {
            // The async policy forces a second thread. On the caller's own thread, a recursive
            // lock would let the handler in and hide the deadlock.
            auto raised = std::async(std::launch::async, [player] { world.RemovePlayer(player); });
            if (raised.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
                // The handler is stuck behind a lock the caller holds: report and stop here, as
                // the waiting thread can never be joined.
                std::fprintf(stderr, "deadlock: DestroyPeer called with the network lock held\n");
                // A normal return would block in the future's destructor, which waits for the
                // stuck thread.
                std::_Exit(3);
            }
        } else if (world.destroyRaisesMessage) {
            world.RemovePlayer(player);
        }
        return true;
    }
    bool GetPeerInfo(NetPlayerId player, NetPlayerDetails* details) override {
        auto found = world.players.find(player);
        // An unknown player leaves the output untouched, as in the two queries below.
        if (found == world.players.end()) return false;
        *details = found->second;
        return true;
    }
    bool GetPeerHostName(NetPlayerId player, std::string* hostName) override {
        auto found = world.hostNames.find(player);
        if (found == world.hostNames.end()) return false;
        *hostName = found->second;
        return true;
    }
    bool GetRoundTripMilliseconds(NetPlayerId player, uint32_t* milliseconds) override {
        auto found = world.roundTrips.find(player);
        if (found == world.roundTrips.end()) return false;
        *milliseconds = found->second;
        return true;
    }
    void Close() override { ++world.closes; }
};

std::unique_ptr<NetPeer> MakeFakePeer() {
    return std::make_unique<FakeNetPeer>();
}

double FakeClock() {
    return fakeTime;
}

}  // namespace

void FakeNetWorld::AddPlayer(NetPlayerId id, const std::string& name, uint32_t flags,
                             const std::string& host) {
    // The details must be stored before the message, since the handler may ask for them while it
    // runs. No round-trip time is set, so that query fails until the test adds one.
    players[id] = NetPlayerDetails{name, flags};
    hostNames[id] = host;
    NetPeerMessage message{NetMessageKind::CreatePlayer};
    message.playerId = id;
    Raise(message);
}

// Only the message is raised; the player's entries stay in the maps and can still be queried.
void FakeNetWorld::RemovePlayer(NetPlayerId id) {
    NetPeerMessage message{NetMessageKind::DestroyPlayer};
    message.playerId = id;
    Raise(message);
}

void FakeNetWorld::Deliver(NetPlayerId sender, const std::vector<uint8_t>& batch) const {
    NetPeerMessage message{NetMessageKind::Receive};
    message.playerId = sender;
    // The message points into the caller's batch, so it is valid only during Raise.
    message.data = batch.data();
    message.size = uint32_t(batch.size());
    Raise(message);
}

std::vector<FakeSend> FakeNetWorld::SendsTo(NetPlayerId id) const {
    std::vector<FakeSend> out;
    for (const FakeSend& send : sends) {
        if (send.player == id) out.push_back(send);
    }
    return out;
}

FakeNetWorld& FakeNet() {
    return world;
}

void UseFakeNet() {
    // Leaving comes first, so that whatever it still records lands in the old world and not in the
    // fresh one, whose handler is null.
    LeaveNetSession();
    world = FakeNetWorld();
    fakeTime = 1000.0;
    SetNetPeerFactory(MakeFakePeer);
    SetNetClock(FakeClock);
}

void StopFakeNet() {
    LeaveNetSession();
    SetNetPeerFactory(nullptr);
    SetNetClock(nullptr);
}

void SetFakeTime(double seconds) {
    fakeTime = seconds;
}

void AdvanceFakeTime(double seconds) {
    fakeTime += seconds;
}
