// A NetPeer that records what the network module asks of it and lets a test play the part of the
// network: raise messages through the handler, answer round-trip and player queries, and list
// sessions during a search. One process-wide instance, because the module's factory is a plain
// function.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/net_hooks.h"
#include "net/net_peer.h"

struct FakeSend {
    NetPlayerId player;
    std::vector<uint8_t> bytes;
    uint32_t flags;
};

struct FakeNetWorld {
    // What the module did.
    NetMessageHandler* handler = nullptr;
    std::string publishedName;
    std::string hostedSession;
    uint32_t hostedMaxPlayers = 0;
    std::string connectedHost;
    std::vector<FakeSend> sends;
    std::vector<NetPlayerId> destroyed;
    int closes = 0;
    int searches = 0;
    // What the network answers.
    std::map<NetPlayerId, NetPlayerDetails> players;
    std::map<NetPlayerId, std::string> hostNames;
    std::map<NetPlayerId, uint32_t> roundTrips;
    std::vector<NetPeerMessage> enumResponses;  // delivered during every search
    bool destroyRaisesMessage = true;
    // Raise the destroy message on another thread and wait for it, as a peer with worker threads
    // may do inside DestroyPeer.
    bool destroyWaitsForWorker = false;

    void Raise(const NetPeerMessage& message) const { handler->HandleNetMessage(message); }
    // Announces a player as the peer does: details first, then the create message.
    void AddPlayer(NetPlayerId id, const std::string& name, uint32_t flags,
                   const std::string& host = "127.0.0.1");
    void RemovePlayer(NetPlayerId id);
    void Deliver(NetPlayerId sender, const std::vector<uint8_t>& batch) const;
    std::vector<FakeSend> SendsTo(NetPlayerId id) const;
};

FakeNetWorld& FakeNet();
// Starts a fresh world and makes the module create fake peers and read the fake clock.
void UseFakeNet();
// Leaves any session and gives the module its default peer and clock back.
void StopFakeNet();
// The fake clock, in seconds.
void SetFakeTime(double seconds);
void AdvanceFakeTime(double seconds);
