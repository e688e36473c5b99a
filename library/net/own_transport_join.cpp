// Hosting and joining: the host admits a joiner (the handler supplies the reply) and gives it an
// id and the list of the other players, to each of which the joiner then connects itself with a
// hello, so every pair of players shares one TCP connection. When the host leaves, the remaining
// player with the lowest id becomes host everywhere.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "net/own_transport_state.h"

#include <cstring>

namespace owntransport {

// Opens a TCP listener and a UDP query socket on the same port, fills in the session and starts
// the worker once the lock is released. If either socket can't be opened, both are closed and no
// session field has been changed.
bool OwnTransport::Host(uint32_t port, const std::string& name, uint32_t limit) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (inSession) return false;
        listenSocket = OpenBound(SOCK_STREAM, uint16_t(port));
        querySocket = OpenBound(SOCK_DGRAM, uint16_t(port));
        if (listenSocket == INVALID_SOCKET || querySocket == INVALID_SOCKET) {
            CloseSocket(listenSocket);
            CloseSocket(querySocket);
            return false;
        }
        // The instance tells this session from an earlier one on the same port. AdmitPlayer hands
        // it to each joiner, and SessionMatches later refuses a hello that doesn't carry the same
        // 16 bytes.
        for (uint8_t& b : sessionInstance)
            b = uint8_t(random());
        sessionName = name.substr(0, kMaxNameLength);
        maxPlayers = limit;
        sessionPort = port;
        inSession = true;
        hosting = true;
        // The host takes id 1, so the first joiner gets 2 and the next 3. Id 0 must stay unused:
        // HandleWelcome, HandleHello and SessionMatches all refuse it.
        localId = 1;
        nextId = 2;
        // Queue only records the message. The worker raises it later, so the handler hears of the
        // local player on the worker's thread and not inside this call.
        Queue(NetMessageKind::CreatePlayer, localId);
    }
    StartWorker();
    return true;
}

// A true result means only that the attempt has begun; its outcome reaches the handler as
// ConnectComplete. Name lookup can block, so it runs before the lock is taken.
bool OwnTransport::Connect(uint32_t port, const std::string& hostName) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (hostName.empty() ||
        getaddrinfo(hostName.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        return false;
    }
    sockaddr_in target;
    // The hints ask for AF_INET alone, so the first result is a sockaddr_in. It must be copied
    // before freeaddrinfo releases the list.
    std::memcpy(&target, found->ai_addr, sizeof target);
    freeaddrinfo(found);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (inSession) return false;
        // Later joiners connect to this player directly, so a joiner needs a listener too. Port 0
        // leaves the choice of number to the system, and ServeConnection reports the number
        // through BoundPort.
        listenSocket = OpenBound(SOCK_STREAM, 0);
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // On a non-blocking socket WSAEWOULDBLOCK means the connect is under way, not that it
        // failed. The worker sees how it ends from the writable and failed sets.
        if (listenSocket == INVALID_SOCKET || s == INVALID_SOCKET || !SetNonBlocking(s) ||
            (connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 &&
             WSAGetLastError() != WSAEWOULDBLOCK)) {
            CloseSocket(s);
            CloseSocket(listenSocket);
            return false;
        }
        auto c = std::make_unique<PeerConnection>();
        c->socket = s;
        c->state = PeerConnection::State::Connecting;
        // toHost marks a join that is still undecided: while it is set, losing this connection
        // ends the session and raises ConnectComplete. isHost outlasts the welcome, so that Bury
        // knows when to migrate the host.
        c->toHost = true;
        c->isHost = true;
        c->address = AddressText(target);
        c->startedAt = Now();
        connections.push_back(std::move(c));
        sessionPort = port;
        inSession = true;
    }
    StartWorker();
    return true;
}

// A malformed request, or one sent to a player that isn't hosting, is dropped without an answer. A
// wrong application or a full session gets a refusal code. An accepted joiner waits in Indicating
// until the worker has asked the handler for a reply.
void OwnTransport::HandleConnectRequest(PeerConnection& c, const std::vector<uint8_t>& payload) {
    NetFieldReader r(payload.data(), payload.size());
    uint8_t application[16];
    std::string name;
    uint32_t port = 0;
    if (!r.Bytes(application, 16) || !r.String(&name, kMaxNameLength) || !r.U32(&port) ||
        !hosting) {
        c.dead = true;
        return;
    }
    // The count starts at 1 for the host itself. With maxPlayers 4 and three Ready connections it
    // reaches 4 and the joiner is refused; maxPlayers 0 means no limit.
    uint32_t players = 1;
    for (const auto& other : connections)
        players += other->state == PeerConnection::State::Ready ? 1 : 0;
    uint32_t refusal = WelcomeAccepted;
    if (std::memcmp(application, kNetApplicationGuid, 16) != 0)
        refusal = WelcomeWrongApplication;
    else if (maxPlayers > 0 && players >= maxPlayers)
        refusal = WelcomeFull;
    if (refusal != WelcomeAccepted) {
        NetFieldWriter w;
        w.U32(refusal);
        Send(c, FrameWelcome, w.Out());
        // Marking the connection dead here could close it before the refusal has left.
        // ServeConnection does so once the output buffer is empty.
        c.closeAfterFlush = true;
        return;
    }
    c.name = name;
    c.listenPort = port;
    c.state = PeerConnection::State::Indicating;
}

// The host lets the handler see the request (it supplies the reply: the host's player name), then
// gives the joiner its id and the list of players it must connect to itself.
void OwnTransport::AdmitPlayer(PeerConnection& c, const std::string& reply) {
    c.id = nextId++;
    c.state = PeerConnection::State::Ready;
    NetFieldWriter w;
    // HandleWelcome reads these fields in exactly this order, so the two must change together.
    w.U32(WelcomeAccepted);
    w.U32(c.id);
    w.U32(localId);
    w.Bytes(sessionInstance, 16);
    w.String(sessionName);
    w.U32(maxPlayers);
    w.String(reply.substr(0, kMaxNameLength));
    w.String(localName);
    // The list leaves out the joiner and connections that are dead or not Ready. Its cap matters
    // to the other side too, since HandleWelcome fails the join when the count exceeds
    // kMaxListedPlayers.
    std::vector<const PeerConnection*> listed;
    for (const auto& other : connections) {
        if (other.get() != &c && other->state == PeerConnection::State::Ready && !other->dead &&
            listed.size() < kMaxListedPlayers)
            listed.push_back(other.get());
    }
    w.U32(uint32_t(listed.size()));
    for (const PeerConnection* other : listed) {
        w.U32(other->id);
        w.String(other->name);
        w.String(other->address);
        w.U32(other->listenPort);
    }
    Send(c, FrameWelcome, w.Out());
    // Set together with the CreatePlayer message, so that Bury raises DestroyPlayer only for
    // players the handler has been told about.
    c.announced = true;
    Queue(NetMessageKind::CreatePlayer, c.id);
}

void OwnTransport::HandleWelcome(PeerConnection& c, const std::vector<uint8_t>& payload) {
    NetFieldReader r(payload.data(), payload.size());
    uint32_t result = 0, yourId = 0, hostId = 0, limit = 0, count = 0;
    uint8_t instance[16];
    std::string session, reply, hostName;
    // Clearing toHost keeps Bury from raising a second ConnectComplete when the worker removes
    // this connection.
    auto fail = [&] {
        c.dead = true;
        c.toHost = false;
        inSession = false;
        PeerEvent e{NetPeerMessage{NetMessageKind::ConnectComplete}, {}};
        events.push_back(e);
    };
    // A refusal holds nothing but the result code, and the chain stops there before reading fields
    // that aren't present. The count is bounded before the loop below relies on it.
    if (!r.U32(&result) || result != WelcomeAccepted || !r.U32(&yourId) || !r.U32(&hostId) ||
        !r.Bytes(instance, 16) || !r.String(&session, kMaxNameLength) || !r.U32(&limit) ||
        !r.String(&reply, kMaxNameLength) || !r.String(&hostName, kMaxNameLength) ||
        !r.U32(&count) || count > kMaxListedPlayers || yourId == 0 || yourId == hostId) {
        fail();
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
            !r.String(&l.address, kMaxNameLength) || !r.U32(&l.port)) {
            fail();
            return;
        }
        others.push_back(l);
    }
    // Session fields change only from here on, after the whole payload has been read, so a
    // truncated welcome leaves no half-filled session behind.
    localId = yourId;
    std::memcpy(sessionInstance, instance, 16);
    sessionName = session;
    maxPlayers = limit;
    c.id = hostId;
    c.name = hostName;
    c.state = PeerConnection::State::Ready;
    c.toHost = false;
    c.announced = true;
    // The handler learns of itself and the host before ConnectComplete. The other players follow
    // one by one as their own connections finish.
    Queue(NetMessageKind::CreatePlayer, localId);
    Queue(NetMessageKind::CreatePlayer, hostId);
    PeerEvent complete{NetPeerMessage{NetMessageKind::ConnectComplete}, {}};
    complete.message.result = true;
    complete.message.replyText = reply;
    events.push_back(complete);
    // Each call may grow the connections vector. The reference c survives that because the vector
    // holds pointers to separately allocated connections.
    for (const Listed& l : others)
        ConnectToListedPlayer(l.id, l.name, l.address, l.port);
}

// Starts the direct link to one listed player. A bad address or a connect that fails at once skips
// that player without failing the join.
void OwnTransport::ConnectToListedPlayer(NetPlayerId id, const std::string& name,
                                         const std::string& address, uint32_t port) {
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port));
    // The port is range-checked in its full 32 bits because the cast above keeps only 16: 65616
    // would otherwise turn into port 80.
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1 || port == 0 || port > 65535)
        return;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET || !SetNonBlocking(s) ||
        (connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 &&
         WSAGetLastError() != WSAEWOULDBLOCK)) {
        CloseSocket(s);
        return;
    }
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

// The accepting end of ConnectToListedPlayer. The sender brings the id the host gave it; an id
// that is zero, our own or already Ready ends the connection.
void OwnTransport::HandleHello(PeerConnection& c, const std::vector<uint8_t>& payload) {
    NetFieldReader r(payload.data(), payload.size());
    uint8_t application[16], instance[16];
    uint32_t id = 0, port = 0;
    std::string name;
    if (!r.Bytes(application, 16) || !r.Bytes(instance, 16) || !r.U32(&id) ||
        !r.String(&name, kMaxNameLength) || !r.U32(&port) ||
        !SessionMatches(application, instance) || id == 0 || id == localId || Ready(id)) {
        c.dead = true;
        return;
    }
    c.id = id;
    c.name = name;
    c.listenPort = port;
    c.state = PeerConnection::State::Ready;
    c.announced = true;
    // A player that has become host may still hear from a joiner its predecessor admitted. With
    // nextId 5, a hello from id 7 raises it to 8, so AdmitPlayer won't hand out 7 again.
    if (hosting && id >= nextId) nextId = id + 1;
    Queue(NetMessageKind::CreatePlayer, id);
}

bool OwnTransport::SessionMatches(const uint8_t* application, const uint8_t* instance) const {
    return inSession && localId != 0 && std::memcmp(application, kNetApplicationGuid, 16) == 0 &&
           std::memcmp(instance, sessionInstance, 16) == 0;
}

// Bury calls this while the departed host is still in the list but marked dead, which is why dead
// entries are skipped. With local id 3 and others 2 and 5, player 2 becomes host and its link is
// marked isHost. With local id 2 and others 3 and 5, this player takes over and nextId becomes 6.
void OwnTransport::MigrateHost() {
    NetPlayerId newHost = localId;
    for (const auto& other : connections) {
        if (other->state == PeerConnection::State::Ready && !other->dead && other->id < newHost)
            newHost = other->id;
    }
    for (auto& other : connections) {
        if (other->id == newHost) other->isHost = true;
    }
    if (newHost == localId) {
        hosting = true;
        NetPlayerId highest = localId;
        for (const auto& other : connections)
            highest = other->id > highest ? other->id : highest;
        nextId = highest + 1;
        ClaimSessionPort();
    }
    Queue(NetMessageKind::HostMigrate, newHost);
}

// A host that took over from another answers searches and joins on the session port as soon as
// the old host has let it go; until then the session goes on for the players already in it.
void OwnTransport::ClaimSessionPort() {
    // The two sockets are claimed independently, and one already held is left alone. The worker
    // repeats the call at intervals while hosting, so a port that is still taken is simply tried
    // again.
    if (querySocket == INVALID_SOCKET) querySocket = OpenBound(SOCK_DGRAM, uint16_t(sessionPort));
    if (BoundPort(listenSocket) == sessionPort) return;
    SOCKET sessionListener = OpenBound(SOCK_STREAM, uint16_t(sessionPort));
    // The present listener is closed only once its replacement is open, so a failed claim leaves
    // this player reachable on its old port.
    if (sessionListener == INVALID_SOCKET) return;
    CloseSocket(listenSocket);
    listenSocket = sessionListener;
}

}  // namespace owntransport
