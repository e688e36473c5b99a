// The peer the library uses on Windows: DirectPlay 8 when it can host or connect, else the own
// transport. Both are made at start-up; the first Host or Connect that succeeds decides which one
// carries the session, so a machine without a working DirectPlay (Wine's is a stub that refuses
// Host and Connect) still plays. A DirectPlay connect that is accepted but then fails is tried
// again over the own transport, in case the host runs without DirectPlay.
#include "net/peer_dplay.h"
#include "net/net_hooks.h"
#include "net/peer_own_transport.h"

#include <atomic>
#include <string>

namespace {

class PlatformPeer : public NetPeer, private NetMessageHandler {
public:
    bool Initialize(NetMessageHandler* messageHandler) override {
        handler = messageHandler;
        own = CreateOwnTransport();
        if (!own->Initialize(handler)) return false;
        dplay = CreateDirectPlayPeer();
        if (!dplay->Initialize(this)) dplay.reset();
        return true;
    }

    bool SetPeerInfo(const std::string& name) override {
        if (dplay) dplay->SetPeerInfo(name);
        return own->SetPeerInfo(name);
    }

    bool EnumHosts(uint32_t port) override {
        // DirectPlay's search always broadcasts; a loopback-only run asks the own transport alone.
        if (dplay && !OwnTransportSettings().loopbackOnly) dplay->EnumHosts(port);
        return own->EnumHosts(port);
    }

    bool Host(uint32_t port, const std::string& sessionName, uint32_t maxPlayers) override {
        if (dplay && dplay->Host(port, sessionName, maxPlayers)) {
            active = dplay.get();
            return true;
        }
        if (!own->Host(port, sessionName, maxPlayers)) return false;
        active = own.get();
        return true;
    }

    bool Connect(uint32_t port, const std::string& hostName) override {
        connectPort = port;
        connectHost = hostName;
        if (dplay && dplay->Connect(port, hostName)) {
            active = dplay.get();
            return true;
        }
        if (!own->Connect(port, hostName)) return false;
        active = own.get();
        return true;
    }

    bool SendTo(NetPlayerId player, const uint8_t* data, uint32_t size, uint32_t flags) override {
        NetPeer* peer = active;
        return peer && peer->SendTo(player, data, size, flags);
    }
    bool DestroyPeer(NetPlayerId player) override {
        NetPeer* peer = active;
        return peer && peer->DestroyPeer(player);
    }
    bool GetPeerInfo(NetPlayerId player, NetPlayerDetails* details) override {
        NetPeer* peer = active;
        return peer && peer->GetPeerInfo(player, details);
    }
    bool GetPeerHostName(NetPlayerId player, std::string* hostName) override {
        NetPeer* peer = active;
        return peer && peer->GetPeerHostName(player, hostName);
    }
    bool GetRoundTripMilliseconds(NetPlayerId player, uint32_t* milliseconds) override {
        NetPeer* peer = active;
        return peer && peer->GetRoundTripMilliseconds(player, milliseconds);
    }

    void Close() override {
        if (dplay) dplay->Close();
        own->Close();
        active = nullptr;
    }

private:
    // DirectPlay's messages pass through here so that a failed DirectPlay join can fall back.
    void HandleNetMessage(const NetPeerMessage& message) override {
        if (message.kind == NetMessageKind::ConnectComplete && !message.result &&
            active == dplay.get() && !fellBack.exchange(true)) {
            if (own->Connect(connectPort, connectHost)) {
                active = own.get();
                return;
            }
        }
        if (active == dplay.get() || message.kind == NetMessageKind::EnumHostsResponse)
            handler->HandleNetMessage(message);
    }

    NetMessageHandler* handler = nullptr;
    std::unique_ptr<NetPeer> own;
    std::unique_ptr<NetPeer> dplay;
    std::atomic<NetPeer*> active{nullptr};
    std::atomic<bool> fellBack{false};
    uint32_t connectPort = 0;
    std::string connectHost;
};

}  // namespace

std::unique_ptr<NetPeer> CreatePlatformNetPeer() {
    return std::make_unique<PlatformPeer>();
}
