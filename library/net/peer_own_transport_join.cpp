// Hosting and joining. The host admits a joiner only through its connect request (the handler
// supplies the reply), counts it against the player limit, gives it an id of its own choosing and
// a secret admission token, and announces both to the players already there. The joiner then
// connects to each of them with a hello that shows the token, so every pair of players shares one
// TCP connection and nobody enters a table the host did not admit them to. When the host leaves,
// the remaining player with the lowest id becomes host everywhere.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "net/peer_own_transport_state.h"

#include <cstring>

namespace owntransport {

bool OwnTransport::Host(uint32_t port, const std::string& name, uint32_t limit) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (inSession) return false;
        listenSocket = OpenBound(SOCK_STREAM, uint16_t(port), "HostNetSession");
        querySocket = OpenBound(SOCK_DGRAM, uint16_t(port), "HostNetSession");
        if (listenSocket == INVALID_SOCKET || querySocket == INVALID_SOCKET ||
            !FillRandom(sessionInstance, kNetGuidSize)) {
            CloseSocket(listenSocket);
            CloseSocket(querySocket);
            return false;
        }
        sessionName = name.substr(0, kMaxNameLength);
        maxPlayers = limit;
        sessionPort = port;
        inSession = true;
        hosting = true;
        ids.StartHosting();
        localId = PlayerIdBook::kFirstHostId;
        Queue(NetMessageKind::CreatePlayer, localId);
    }
    StartWorker();
    return true;
}

bool OwnTransport::Connect(uint32_t port, const std::string& hostName) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = hostName.empty() ? WSAHOST_NOT_FOUND
                                        : getaddrinfo(hostName.c_str(),
                                                      std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0 || found == nullptr) {
        TraceFailedCall("getaddrinfo",
                        ResultFromWin32(uint32_t(lookup ? lookup : WSAHOST_NOT_FOUND)),
                        "JoinNetSession", hostName);
        return false;
    }
    sockaddr_in target;
    std::memcpy(&target, found->ai_addr, sizeof target);
    freeaddrinfo(found);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (inSession) return false;
        listenSocket = OpenBound(SOCK_STREAM, 0, "JoinNetSession");
        SOCKET s = listenSocket == INVALID_SOCKET ? INVALID_SOCKET
                                                  : StartConnect(target, "JoinNetSession");
        if (s == INVALID_SOCKET) {
            CloseSocket(listenSocket);
            return false;
        }
        auto c = std::make_unique<PeerConnection>();
        c->socket = s;
        c->state = PeerConnection::State::Connecting;
        c->toHost = true;
        c->isHost = true;
        c->address = AddressText(target);
        c->startedAt = Now();
        c->reader.SetLimit(kMaxWelcomeFrameSize);
        connections.push_back(std::move(c));
        sessionPort = port;
        inSession = true;
    }
    StartWorker();
    return true;
}

uint32_t OwnTransport::PlayerLimit() const {
    return maxPlayers > 0 && maxPlayers < kMaxSessionPlayers ? maxPlayers : kMaxSessionPlayers;
}

// Players present or being admitted, this peer included.
uint32_t OwnTransport::PlayersPresent() const {
    uint32_t players = 1;
    for (const auto& other : connections) {
        const bool counts = other->state == PeerConnection::State::Ready ||
                            other->state == PeerConnection::State::Indicating;
        players += counts && !other->dead && !other->toHost ? 1 : 0;
    }
    return players;
}

bool OwnTransport::IdTaken(NetPlayerId id) const {
    if (id == localId) return true;
    for (const auto& other : connections) {
        if (!other->dead && other->id == id) return true;
    }
    return false;
}

void OwnTransport::HandleConnectRequest(PeerConnection& c, const std::vector<uint8_t>& payload) {
    NetFieldReader r(payload.data(), payload.size());
    uint8_t application[kNetGuidSize];
    std::string name;
    uint32_t port = 0;
    if (!r.Bytes(application, kNetGuidSize) || !r.String(&name, kMaxNameLength) || !r.U32(&port) ||
        !hosting) {
        c.dead = true;
        return;
    }
    uint32_t refusal = WelcomeAccepted;
    if (std::memcmp(application, kNetApplicationGuid, kNetGuidSize) != 0)
        refusal = WelcomeWrongApplication;
    else if (PlayersPresent() >= PlayerLimit())
        refusal = WelcomeFull;
    if (refusal != WelcomeAccepted) {
        NetFieldWriter w;
        w.U32(refusal);
        Send(c, FrameWelcome, w.Out());
        c.closeAfterFlush = true;
        return;
    }
    c.name = name;
    c.listenPort = port;
    c.state = PeerConnection::State::Indicating;
}

// The host lets the handler see the request (it supplies the reply: the host's player name), then
// gives the joiner its id, its token and the list of players it must connect to itself, and tells
// those players whom to expect.
void OwnTransport::AdmitPlayer(PeerConnection& c, const std::string& reply) {
    AdmissionToken token;
    NetPlayerId id = 0;
    if (!hosting || !FillRandom(token.data(), token.size()) ||
        !ids.Assign(&id, [&](NetPlayerId candidate) { return IdTaken(candidate); })) {
        NetFieldWriter w;
        w.U32(WelcomeFull);
        Send(c, FrameWelcome, w.Out());
        c.closeAfterFlush = true;
        c.state = PeerConnection::State::AwaitFirst;
        return;
    }
    c.id = id;
    c.state = PeerConnection::State::Ready;
    c.reader.SetLimit(kNetMaxFrameSize);
    std::vector<PeerConnection*> listed;
    for (const auto& other : connections) {
        if (other.get() != &c && other->state == PeerConnection::State::Ready && !other->dead)
            listed.push_back(other.get());
    }
    NetFieldWriter w;
    w.U32(WelcomeAccepted);
    w.U32(c.id);
    w.U32(localId);
    w.Bytes(token.data(), token.size());
    w.U32(ids.HighestAssigned());
    w.Bytes(sessionInstance, kNetGuidSize);
    w.String(sessionName);
    w.U32(maxPlayers);
    w.String(reply.substr(0, kMaxNameLength));
    w.String(localName);
    w.U32(uint32_t(listed.size()));
    NetFieldWriter announcement;
    announcement.U32(c.id);
    announcement.Bytes(token.data(), token.size());
    announcement.U32(ids.HighestAssigned());
    for (PeerConnection* other : listed) {
        w.U32(other->id);
        w.String(other->name);
        w.String(other->address);
        w.U32(other->listenPort);
        Send(*other, FramePlayerAnnounce, announcement.Out());
    }
    Send(c, FrameWelcome, w.Out());
    c.announced = true;
    Queue(NetMessageKind::CreatePlayer, c.id);
}

void OwnTransport::HandleWelcome(PeerConnection& c, const std::vector<uint8_t>& payload) {
    NetFieldReader r(payload.data(), payload.size());
    uint32_t result = 0, yourId = 0, hostId = 0, highest = 0, limit = 0, count = 0;
    AdmissionToken token;
    uint8_t instance[kNetGuidSize];
    std::string session, reply, hostName;
    if (r.U32(&result) && result != WelcomeAccepted) {
        TraceFailure(result == WelcomeFull ? "the session is full" : "the host refused the join",
                     "JoinNetSession", c.address);
        RaiseJoinFailed(c);
        return;
    }
    if (!r.U32(&yourId) || !r.U32(&hostId) || !r.Bytes(token.data(), token.size()) ||
        !r.U32(&highest) || !r.Bytes(instance, kNetGuidSize) ||
        !r.String(&session, kMaxNameLength) || !r.U32(&limit) ||
        !r.String(&reply, kMaxNameLength) || !r.String(&hostName, kMaxNameLength) ||
        !r.U32(&count) || count >= kMaxSessionPlayers || yourId == 0 || hostId == 0 ||
        yourId == hostId) {
        RaiseJoinFailed(c);
        return;
    }
    struct Listed {
        NetPlayerId id;
        std::string name, address;
        uint32_t port;
    };
    std::vector<Listed> others;
    for (uint32_t i = 0; i < count; ++i) {
        Listed l;
        if (!r.U32(&l.id) || !r.String(&l.name, kMaxNameLength) ||
            !r.String(&l.address, kMaxNameLength) || !r.U32(&l.port) || l.id == 0 ||
            l.id == yourId || l.id == hostId) {
            RaiseJoinFailed(c);
            return;
        }
        for (const Listed& earlier : others) {
            if (earlier.id == l.id) {
                RaiseJoinFailed(c);
                return;
            }
        }
        others.push_back(l);
    }
    localId = yourId;
    localToken = token;
    ids.StartJoined(highest);
    std::memcpy(sessionInstance, instance, kNetGuidSize);
    sessionName = session;
    maxPlayers = limit;
    c.id = hostId;
    c.name = hostName;
    c.state = PeerConnection::State::Ready;
    c.reader.SetLimit(kNetMaxFrameSize);
    c.toHost = false;
    c.announced = true;
    Queue(NetMessageKind::CreatePlayer, localId);
    Queue(NetMessageKind::CreatePlayer, hostId);
    PeerEvent complete{NetPeerMessage{NetMessageKind::ConnectComplete}, {}};
    complete.message.result = true;
    complete.message.replyText = reply;
    events.push_back(complete);
    for (const Listed& l : others)
        ConnectToListedPlayer(l.id, l.name, l.address, l.port);
}

void OwnTransport::RaiseJoinFailed(PeerConnection& c) {
    c.dead = true;
    if (!c.toHost) return;
    c.toHost = false;
    inSession = false;
    events.push_back(PeerEvent{NetPeerMessage{NetMessageKind::ConnectComplete}, {}});
}

void OwnTransport::ConnectToListedPlayer(NetPlayerId id, const std::string& name,
                                         const std::string& address, uint32_t port) {
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1 || port == 0 || port > 65535)
        return;
    SOCKET s = StartConnect(target, "UpdateNetwork");
    if (s == INVALID_SOCKET) return;
    auto c = std::make_unique<PeerConnection>();
    c->socket = s;
    c->state = PeerConnection::State::Connecting;
    c->id = id;
    c->name = name;
    c->address = address;
    c->listenPort = port;
    c->startedAt = Now();
    connections.push_back(std::move(c));
}

// A hello is a player the host admitted introducing itself. It is believed only with the token the
// host announced for its id; one that comes before the announcement waits for it (the two travel
// different connections), for no longer than any handshake may take.
void OwnTransport::HandleHello(PeerConnection& c, const std::vector<uint8_t>& payload) {
    NetFieldReader r(payload.data(), payload.size());
    uint8_t application[kNetGuidSize], instance[kNetGuidSize];
    uint32_t id = 0, port = 0;
    std::string name;
    if (!r.Bytes(application, kNetGuidSize) || !r.Bytes(instance, kNetGuidSize) || !r.U32(&id) ||
        !r.Bytes(c.helloToken.data(), c.helloToken.size()) || !r.String(&name, kMaxNameLength) ||
        !r.U32(&port) || !SessionMatches(application, instance) || id == 0 || IdTaken(id)) {
        c.dead = true;
        return;
    }
    c.id = id;
    c.name = name;
    c.listenPort = port;
    switch (ids.Redeem(id, c.helloToken)) {
        case PlayerIdBook::Proof::Accepted:
            AcceptHello(c);
            break;
        case PlayerIdBook::Proof::Wrong:
            c.dead = true;
            break;
        case PlayerIdBook::Proof::NotAnnounced:
            // A host announces to others, never to itself: nobody it has not admitted says hello.
            if (hosting)
                c.dead = true;
            else
                c.state = PeerConnection::State::AwaitAnnounce;
            break;
    }
}

void OwnTransport::HandleAnnounce(PeerConnection& c, const std::vector<uint8_t>& payload) {
    NetFieldReader r(payload.data(), payload.size());
    uint32_t id = 0, highest = 0;
    AdmissionToken token;
    if (!c.isHost || hosting || !r.U32(&id) || !r.Bytes(token.data(), token.size()) ||
        !r.U32(&highest) || id == 0 || id == localId || id > highest) {
        c.dead = true;  // only the host announces, and only sensible ids
        return;
    }
    if (!ids.Announce(id, token, Now())) return;
    for (auto& waiting : connections) {
        if (waiting->state != PeerConnection::State::AwaitAnnounce || waiting->dead ||
            waiting->id != id)
            continue;
        if (ids.Redeem(id, waiting->helloToken) == PlayerIdBook::Proof::Accepted) {
            AcceptHello(*waiting);
            HandleBufferedFrames(*waiting);
        } else
            waiting->dead = true;
        break;
    }
}

void OwnTransport::AcceptHello(PeerConnection& c) {
    c.state = PeerConnection::State::Ready;
    c.reader.SetLimit(kNetMaxFrameSize);
    c.announced = true;
    Queue(NetMessageKind::CreatePlayer, c.id);
}

bool OwnTransport::SessionMatches(const uint8_t* application, const uint8_t* instance) const {
    return inSession && localId != 0 &&
           std::memcmp(application, kNetApplicationGuid, kNetGuidSize) == 0 &&
           std::memcmp(instance, sessionInstance, kNetGuidSize) == 0;
}

// Every remaining player sees the same table, so each picks the same new host: the lowest id.
void OwnTransport::MigrateHost() {
    NetPlayerId newHost = localId;
    NetPlayerId highestPresent = localId;
    for (const auto& other : connections) {
        if (other->state != PeerConnection::State::Ready || other->dead) continue;
        newHost = other->id < newHost ? other->id : newHost;
        highestPresent = other->id > highestPresent ? other->id : highestPresent;
    }
    for (auto& other : connections) {
        if (other->id == newHost) other->isHost = true;
    }
    if (newHost == localId) {
        hosting = true;
        ids.TakeOverAsHost(highestPresent);
        ClaimSessionPort();
    }
    Queue(NetMessageKind::HostMigrate, newHost);
}

// A host that took over from another answers searches and joins on the session port as soon as
// the old host has let it go; until then the session goes on for the players already in it.
void OwnTransport::ClaimSessionPort() {
    // Refused while the old host still holds the port: that is expected, so it leaves no trace.
    if (querySocket == INVALID_SOCKET)
        querySocket = OpenBound(SOCK_DGRAM, uint16_t(sessionPort), nullptr);
    if (BoundPort(listenSocket) == sessionPort) return;
    SOCKET sessionListener = OpenBound(SOCK_STREAM, uint16_t(sessionPort), nullptr);
    if (sessionListener == INVALID_SOCKET) return;
    CloseSocket(listenSocket);
    listenSocket = sessionListener;
}

}  // namespace owntransport
