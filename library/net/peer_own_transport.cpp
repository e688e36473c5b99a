// The library's own peer transport: the calls the network module makes from the program's thread
// (sends, player queries, dropping a player, closing) and the transport's creation. The other
// parts live in peer_own_transport_search.cpp, peer_own_transport_join.cpp and
// peer_own_transport_worker.cpp.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "net/peer_own_transport_state.h"

namespace owntransport {

PeerConnection* OwnTransport::Ready(NetPlayerId id) {
    for (auto& c : connections) {
        if (c->id == id && c->state == PeerConnection::State::Ready && !c->dead) return c.get();
    }
    return nullptr;
}

// ---- Calls from the program's thread ------------------------------------------------------------

bool OwnTransport::SendTo(NetPlayerId player, const uint8_t* data, uint32_t size, uint32_t) {
    if (size + kNetFrameHeaderSize > kNetMaxFrameSize || (size > 0 && data == nullptr))
        return false;
    std::lock_guard<std::mutex> hold(lock);
    PeerConnection* c = Ready(player);
    return c && Send(*c, FrameAppData, std::vector<uint8_t>(data, data + size));
}

bool OwnTransport::DestroyPeer(NetPlayerId player) {
    std::lock_guard<std::mutex> hold(lock);
    PeerConnection* c = Ready(player);
    if (!c) return false;
    c->dead = true;  // the worker closes it and raises the destroy message
    return true;
}

bool OwnTransport::GetPeerInfo(NetPlayerId player, NetPlayerDetails* details) {
    std::lock_guard<std::mutex> hold(lock);
    if (player != 0 && player == localId) {
        details->name = localName;
        details->flags = kNetPlayerLocal | (hosting ? kNetPlayerHost : 0);
        return true;
    }
    const PeerConnection* c = Ready(player);
    if (!c) return false;
    details->name = c->name;
    details->flags = c->isHost ? kNetPlayerHost : 0;
    return true;
}

bool OwnTransport::GetPeerHostName(NetPlayerId player, std::string* hostName) {
    std::lock_guard<std::mutex> hold(lock);
    if (player != 0 && player == localId) {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0) return false;
        *hostName = name;
        return true;
    }
    const PeerConnection* c = Ready(player);
    if (!c) return false;
    *hostName = c->address;
    return true;
}

bool OwnTransport::GetRoundTripMilliseconds(NetPlayerId player, uint32_t* milliseconds) {
    std::lock_guard<std::mutex> hold(lock);
    const PeerConnection* c = Ready(player);
    if (!c || !c->hasRoundTrip) return false;
    *milliseconds = c->roundTripMs;
    return true;
}

void OwnTransport::Close() {
    stopping = true;
    if (worker.joinable()) worker.join();
    std::lock_guard<std::mutex> hold(lock);
    for (auto& c : connections) {
        Flush(*c);  // what was queued last (a goodbye text, say) still goes out
        CloseConnectionSocket(c->socket);
    }
    connections.clear();
    events.clear();
    CloseSocket(listenSocket);
    CloseSocket(querySocket);
    inSession = false;
    hosting = false;
    localId = 0;
}

}  // namespace owntransport

OwnTransportOptions& OwnTransportSettings() {
    static OwnTransportOptions options;
    return options;
}

std::unique_ptr<NetPeer> CreateOwnTransport() {
    return std::make_unique<owntransport::OwnTransport>();
}
