// The own Winsock transport. All sockets are non-blocking and served by one worker thread that
// waits in select(); the program's thread only appends to a connection's output and tries to flush
// it. Messages for the handler are collected under the transport's lock and raised after it is let
// go, so the handler may call back into the transport (and take the network module's lock).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "net/own_transport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "net/net_frames.h"

namespace {

// The values travel in each frame, so both sides must agree on them. HandleFrame ends a connection
// for a kind not listed here, and for a request, hello or welcome that arrives in the wrong state.
enum FrameKind : uint8_t {
    FrameConnectRequest = 1,  // joiner -> host: application, name, listening port
    FrameWelcome = 2,         // host -> joiner: result, ids, session, the other players
    FrameHello = 3,           // joiner -> every other player: application, session, id, name, port
    FrameAppData = 4,         // a batch
    FramePingRequest = 5,
    FramePingReply = 6,
};

enum WelcomeResult : uint32_t { WelcomeAccepted = 0, WelcomeWrongApplication = 1, WelcomeFull = 2 };

constexpr uint8_t kQueryMagic[4] = {'A', 'D', 'X', 'Q'};
constexpr uint8_t kReplyMagic[4] = {'A', 'D', 'X', 'R'};
constexpr size_t kMaxNameLength = 256;
// AdmitPlayer stops listing at this count and HandleWelcome fails the join above it, so the two
// ends need the same limit.
constexpr uint32_t kMaxListedPlayers = 64;
constexpr size_t kMaxPendingOutput = 8u << 20;
constexpr double kPingEverySeconds = 1.0;
constexpr long kWorkerWaitMicroseconds = 20000;

double Now() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::string AddressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, const_cast<in_addr*>(&address.sin_addr), text, sizeof text);
    return text;
}

bool SetNonBlocking(SOCKET s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}

void CloseSocket(SOCKET& s) {
    if (s != INVALID_SOCKET) closesocket(s);
    s = INVALID_SOCKET;
}

// Closing a TCP socket with unread input makes Windows reset the connection, and a reset can cost
// the other side the last bytes we sent it; so finish sending, read what is left, then close.
void CloseConnectionSocket(SOCKET& s) {
    if (s == INVALID_SOCKET) return;
    shutdown(s, SD_SEND);
    char sink[4096];
    // The sockets are non-blocking, so recv fails at once when nothing is left. The count ends the
    // loop after at most 64 reads of 4096 bytes, 262144 in all, even if the other side keeps
    // sending.
    for (int i = 0; i < 64 && recv(s, sink, sizeof sink, 0) > 0; ++i) {}
    CloseSocket(s);
}

in_addr ListenAddress() {
    in_addr address;
    address.s_addr = htonl(OwnTransportSettings().loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    return address;
}

// A TCP or UDP socket bound to `port` (0: any free port) on the listening address.
SOCKET OpenBound(int type, uint16_t port) {
    SOCKET s = socket(AF_INET, type, type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP);
    if (s == INVALID_SOCKET) return s;
    BOOL exclusive = TRUE;  // no other program may take the port over while we hold it
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr = ListenAddress();
    address.sin_port = htons(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (type == SOCK_STREAM && listen(s, 8) != 0) || !SetNonBlocking(s)) {
        CloseSocket(s);
    }
    return s;
}

// Needed because a joiner binds port 0 and learns only here which port Windows chose; its request
// and its hellos pass that number on. 0 means it could not be found out.
uint16_t BoundPort(SOCKET s) {
    sockaddr_in address = {};
    int length = sizeof address;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

// One TCP link to another player. Our link to the host goes from Connecting over AwaitWelcome to
// Ready, one to a listed player from Connecting to Ready. An accepted link starts in AwaitFirst; a
// hello makes it Ready, a connect request takes it through Indicating. A link that must end is
// only marked dead, and the worker removes it.
struct Connection {
    enum class State {
        Connecting,    // our non-blocking connect has not finished
        AwaitFirst,    // accepted: waiting for a connect request or a hello
        Indicating,    // a connect request is being shown to the handler
        AwaitWelcome,  // we asked the host to join
        Ready,
    };
    SOCKET socket = INVALID_SOCKET;
    State state = State::AwaitFirst;
    bool toHost = false;     // our connection to the host while joining
    bool announced = false;  // a create message was raised for this player
    bool closeAfterFlush = false;
    bool dead = false;
    NetPlayerId id = 0;
    bool isHost = false;
    std::string name;
    std::string address;
    uint32_t listenPort = 0;
    double startedAt = 0;
    NetFrameReader reader;
    std::vector<uint8_t> out;
    size_t outSent = 0;
    uint32_t pingSequence = 0;
    double pingSentAt = 0;
    bool pingOutstanding = false;
    double lastPingAt = 0;
    uint32_t roundTripMs = 0;
    bool hasRoundTrip = false;
};

// Owns the bytes of a received batch. message.data stays unset until Dispatch, since copying the
// event would leave it pointing into the old payload.
struct Event {
    NetPeerMessage message;
    std::vector<uint8_t> payload;
};

class OwnTransport : public NetPeer {
public:
    OwnTransport() { winsockReady = WSAStartup(MAKEWORD(2, 2), &winsock) == 0; }
    ~OwnTransport() override {
        // Joins the worker while the members it uses still exist, and closes the sockets before
        // WSACleanup ends Winsock.
        Close();
        if (winsockReady) WSACleanup();
    }

    bool Initialize(NetMessageHandler* messageHandler) override {
        handler = messageHandler;
        std::random_device seed;
        random.seed(seed() ^ uint32_t(GetTickCount()) ^ GetCurrentProcessId());
        return winsockReady && handler != nullptr;
    }

    bool SetPeerInfo(const std::string& name) override {
        std::lock_guard<std::mutex> hold(lock);
        // Cut here because the other side's reader accepts no name above kMaxNameLength, and a
        // longer one would cost the whole request or hello.
        localName = name.substr(0, kMaxNameLength);
        return true;
    }

    bool EnumHosts(uint32_t port) override;
    bool Host(uint32_t port, const std::string& sessionName, uint32_t maxPlayers) override;
    bool Connect(uint32_t port, const std::string& hostName) override;
    bool SendTo(NetPlayerId player, const uint8_t* data, uint32_t size, uint32_t flags) override;
    bool DestroyPeer(NetPlayerId player) override;
    bool GetPeerInfo(NetPlayerId player, NetPlayerDetails* details) override;
    bool GetPeerHostName(NetPlayerId player, std::string* hostName) override;
    bool GetRoundTripMilliseconds(NetPlayerId player, uint32_t* milliseconds) override;
    void Close() override;

private:
    void StartWorker();
    void WorkerLoop();
    void ServeQueries();
    void AcceptConnections();
    void ServeConnection(Connection& c, bool readable, bool writable, bool failed);
    void HandleFrame(Connection& c, uint8_t kind, const std::vector<uint8_t>& payload);
    void HandleConnectRequest(Connection& c, const std::vector<uint8_t>& payload);
    void HandleWelcome(Connection& c, const std::vector<uint8_t>& payload);
    void HandleHello(Connection& c, const std::vector<uint8_t>& payload);
    void AdmitPlayer(Connection& c, const std::string& reply);
    void ConnectToListedPlayer(NetPlayerId id, const std::string& name, const std::string& address,
                               uint32_t port);
    void Bury(Connection& c);
    void MigrateHost();
    void Queue(NetMessageKind kind, NetPlayerId id);
    void Send(Connection& c, uint8_t kind, const std::vector<uint8_t>& payload);
    void Flush(Connection& c);
    bool SessionMatches(const uint8_t* application, const uint8_t* instance) const;
    Connection* Ready(NetPlayerId id);
    void Dispatch(std::vector<Event>& list);

    WSADATA winsock = {};
    bool winsockReady = false;
    NetMessageHandler* handler = nullptr;
    std::mt19937 random;

    std::mutex lock;  // guards everything below
    std::string localName;
    std::string sessionName;
    uint32_t maxPlayers = 0;
    uint8_t sessionInstance[16] = {};
    bool inSession = false;  // hosting, or joined (or joining)
    bool hosting = false;
    NetPlayerId localId = 0;
    NetPlayerId nextId = 2;
    SOCKET listenSocket = INVALID_SOCKET;  // TCP: joiners (host) and other players (everyone)
    SOCKET querySocket = INVALID_SOCKET;   // UDP: search queries, host only
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<Event> events;

    std::thread worker;
    std::atomic<bool> stopping{false};
};

// ---- Searching ----------------------------------------------------------------------------------

bool OwnTransport::EnumHosts(uint32_t port) {
    // Runs on the caller's thread for the whole searchMilliseconds, with a socket of its own and
    // without the transport's lock. The handler is called straight from here.
    const OwnTransportOptions options = OwnTransportSettings();
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return false;
    if (!options.loopbackOnly) {
        BOOL on = TRUE;
        setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    }
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port));
    target.sin_addr.s_addr = htonl(options.loopbackOnly ? INADDR_LOOPBACK : INADDR_BROADCAST);

    // The host sends this number back, which lets the loop drop answers to an earlier search and
    // other datagrams that do not belong to this one.
    const uint32_t nonce = random();
    NetFieldWriter query;
    query.Bytes(kQueryMagic, 4);
    query.Bytes(kNetApplicationGuid, 16);
    query.U32(nonce);

    // Three queries spread over the first part of the wait, in case a datagram is lost.
    const double start = Now();
    const double end = start + options.searchMilliseconds / 1000.0;
    int sent = 0;
    std::vector<NetPeerMessage> seen;
    for (int round = 0; round < 1000 && Now() < end; ++round) {
        // With a wait of 1000 milliseconds the queries go out at 0, 250 and 500, leaving the
        // second half for answers to the last.
        if (sent < 3 && Now() >= start + sent * (end - start) / 4) {
            sendto(s, reinterpret_cast<const char*>(query.Out().data()), int(query.Out().size()), 0,
                   reinterpret_cast<sockaddr*>(&target), sizeof target);
            ++sent;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval wait = {0, 50000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        uint8_t buffer[1024];
        sockaddr_in from = {};
        int fromLength = sizeof from;
        const int n = recvfrom(s, reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0) continue;
        NetFieldReader reply(buffer, size_t(n));
        uint8_t magic[4], application[16];
        uint32_t replyNonce = 0, tcpPort = 0;
        NetPeerMessage message{NetMessageKind::EnumHostsResponse};
        if (!reply.Bytes(magic, 4) || std::memcmp(magic, kReplyMagic, 4) != 0 ||
            !reply.Bytes(application, 16) ||
            std::memcmp(application, kNetApplicationGuid, 16) != 0 || !reply.U32(&replyNonce) ||
            replyNonce != nonce || !reply.Bytes(message.sessionInstance, 16) ||
            !reply.String(&message.sessionName, kMaxNameLength) || !reply.U32(&tcpPort)) {
            continue;
        }
        // The host is known by the address the datagram came from, not by anything in its text;
        // this is what Join can take as its hostName.
        message.hostName = AddressText(from);
        handler->HandleNetMessage(message);
    }
    closesocket(s);
    return true;
}

void OwnTransport::ServeQueries() {
    // At most 16 queries in a round, so that a burst of them cannot keep the lock and the players'
    // connections waiting; the rest are read in the next round.
    for (int i = 0; i < 16 && querySocket != INVALID_SOCKET; ++i) {
        uint8_t buffer[512];
        sockaddr_in from = {};
        int fromLength = sizeof from;
        const int n = recvfrom(querySocket, reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0) return;
        NetFieldReader query(buffer, size_t(n));
        uint8_t magic[4], application[16];
        uint32_t nonce = 0;
        if (!query.Bytes(magic, 4) || std::memcmp(magic, kQueryMagic, 4) != 0 ||
            !query.Bytes(application, 16) ||
            std::memcmp(application, kNetApplicationGuid, 16) != 0 || !query.U32(&nonce)) {
            continue;  // not ours: other applications never learn of the session
        }
        NetFieldWriter reply;
        reply.Bytes(kReplyMagic, 4);
        reply.Bytes(kNetApplicationGuid, 16);
        reply.U32(nonce);
        reply.Bytes(sessionInstance, 16);
        reply.String(sessionName);
        reply.U32(BoundPort(listenSocket));
        sendto(querySocket, reinterpret_cast<const char*>(reply.Out().data()),
               int(reply.Out().size()), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

// ---- Hosting and joining ------------------------------------------------------------------------

bool OwnTransport::Host(uint32_t port, const std::string& name, uint32_t limit) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (inSession) return false;
        listenSocket = OpenBound(SOCK_STREAM, uint16_t(port));
        querySocket = OpenBound(SOCK_DGRAM, uint16_t(port));
        // Players join by TCP and searches come by UDP on the same port number. If either cannot
        // be bound, both are closed, so a failed Host leaves nothing open and can be tried again.
        if (listenSocket == INVALID_SOCKET || querySocket == INVALID_SOCKET) {
            CloseSocket(listenSocket);
            CloseSocket(querySocket);
            return false;
        }
        // A fresh instance for each hosting: SessionMatches turns away a hello meant for a
        // different session, and searchers use it to recognise repeated answers.
        for (uint8_t& b : sessionInstance)
            b = uint8_t(random());
        sessionName = name.substr(0, kMaxNameLength);
        maxPlayers = limit;
        inSession = true;
        hosting = true;
        localId = 1;
        nextId = 2;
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
    // The name is looked up before the lock is taken, because a slow lookup would hold up each
    // call that needs the transport.
    if (hostName.empty() ||
        getaddrinfo(hostName.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        return false;
    }
    sockaddr_in target;
    std::memcpy(&target, found->ai_addr, sizeof target);
    freeaddrinfo(found);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (inSession) return false;
        // Port 0 lets several joiners run on one machine. Players admitted later connect to this
        // socket, at the port the host passes on.
        listenSocket = OpenBound(SOCK_STREAM, 0);
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // A non-blocking connect normally fails with WSAEWOULDBLOCK, meaning it is under way;
        // ServeConnection learns the result. Other errors undo both sockets before inSession is
        // set.
        if (listenSocket == INVALID_SOCKET || s == INVALID_SOCKET || !SetNonBlocking(s) ||
            (connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 &&
             WSAGetLastError() != WSAEWOULDBLOCK)) {
            CloseSocket(s);
            CloseSocket(listenSocket);
            return false;
        }
        auto c = std::make_unique<Connection>();
        c->socket = s;
        c->state = Connection::State::Connecting;
        c->toHost = true;
        c->isHost = true;
        c->address = AddressText(target);
        c->startedAt = Now();
        connections.push_back(std::move(c));
        inSession = true;
    }
    StartWorker();
    return true;
}

// Only checks the request and sets Indicating. The admission waits for WorkerLoop, which has to
// ask the handler for the reply without the lock. A malformed request, or one sent to a player who
// is not hosting, is dropped without an answer.
void OwnTransport::HandleConnectRequest(Connection& c, const std::vector<uint8_t>& payload) {
    NetFieldReader r(payload.data(), payload.size());
    uint8_t application[16];
    std::string name;
    uint32_t port = 0;
    if (!r.Bytes(application, 16) || !r.String(&name, kMaxNameLength) || !r.U32(&port) ||
        !hosting) {
        c.dead = true;
        return;
    }
    // Starts at 1 for the host itself: with maxPlayers 4 and three links Ready the sum is 4, and
    // the next joiner is refused. A limit of 0 refuses nobody.
    uint32_t players = 1;
    for (const auto& other : connections)
        players += other->state == Connection::State::Ready ? 1 : 0;
    uint32_t refusal = WelcomeAccepted;
    if (std::memcmp(application, kNetApplicationGuid, 16) != 0)
        refusal = WelcomeWrongApplication;
    else if (maxPlayers > 0 && players >= maxPlayers)
        refusal = WelcomeFull;
    if (refusal != WelcomeAccepted) {
        NetFieldWriter w;
        w.U32(refusal);
        Send(c, FrameWelcome, w.Out());
        // The refusal may still be in out when Send returns, so the link lives until
        // ServeConnection sees it flushed.
        c.closeAfterFlush = true;
        return;
    }
    c.name = name;
    c.listenPort = port;
    c.state = Connection::State::Indicating;
}

// The host lets the handler see the request (it supplies the reply: the host's player name), then
// gives the joiner its id and the list of players it must connect to itself.
void OwnTransport::AdmitPlayer(Connection& c, const std::string& reply) {
    c.id = nextId++;
    c.state = Connection::State::Ready;
    NetFieldWriter w;
    w.U32(WelcomeAccepted);
    w.U32(c.id);
    w.U32(localId);
    w.Bytes(sessionInstance, 16);
    w.String(sessionName);
    w.U32(maxPlayers);
    w.String(reply.substr(0, kMaxNameLength));
    w.String(localName);
    std::vector<const Connection*> listed;
    for (const auto& other : connections) {
        if (other.get() != &c && other->state == Connection::State::Ready && !other->dead &&
            listed.size() < kMaxListedPlayers)
            listed.push_back(other.get());
    }
    w.U32(uint32_t(listed.size()));
    for (const Connection* other : listed) {
        w.U32(other->id);
        w.String(other->name);
        w.String(other->address);
        w.U32(other->listenPort);
    }
    // c became Ready under this same hold of the lock, so SendTo cannot put a batch into the
    // stream ahead of the welcome.
    Send(c, FrameWelcome, w.Out());
    c.announced = true;
    Queue(NetMessageKind::CreatePlayer, c.id);
}

void OwnTransport::HandleWelcome(Connection& c, const std::vector<uint8_t>& payload) {
    NetFieldReader r(payload.data(), payload.size());
    uint32_t result = 0, yourId = 0, hostId = 0, limit = 0, count = 0;
    uint8_t instance[16];
    std::string session, reply, hostName;
    // Clearing toHost keeps Bury, which handles the dead link later in the round, from reporting
    // the same failed join a second time.
    auto fail = [&] {
        c.dead = true;
        c.toHost = false;
        inSession = false;
        Event e{NetPeerMessage{NetMessageKind::ConnectComplete}, {}};
        events.push_back(e);
    };
    // The tests stop at the first failure, so a refusal, which holds nothing but the result, is
    // not read further. Ids of 0 or equal to the host's are turned down because 0 stands for no
    // player and ids tell players apart.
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
    // The whole list is read before the session's members change, so a frame that breaks off in
    // the middle fails the join without leaving half a session behind.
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
    localId = yourId;
    std::memcpy(sessionInstance, instance, 16);
    sessionName = session;
    maxPlayers = limit;
    c.id = hostId;
    c.name = hostName;
    c.state = Connection::State::Ready;
    // The join is over: from here the loss of this link counts as the host leaving, and Bury picks
    // a new host instead of reporting a failed connect.
    c.toHost = false;
    c.announced = true;
    // The order matters to the handler: it writes the reply into the host's slot at
    // ConnectComplete, so the host's create message has to come first.
    Queue(NetMessageKind::CreatePlayer, localId);
    Queue(NetMessageKind::CreatePlayer, hostId);
    Event complete{NetPeerMessage{NetMessageKind::ConnectComplete}, {}};
    complete.message.result = true;
    complete.message.replyText = reply;
    events.push_back(complete);
    for (const Listed& l : others)
        ConnectToListedPlayer(l.id, l.name, l.address, l.port);
}

void OwnTransport::ConnectToListedPlayer(NetPlayerId id, const std::string& name,
                                         const std::string& address, uint32_t port) {
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port));
    // The port is tested in its full width, because the cast to 16 bits above would turn 65537
    // into 1.
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1 || port == 0 || port > 65535)
        return;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET || !SetNonBlocking(s) ||
        (connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 &&
         WSAGetLastError() != WSAEWOULDBLOCK)) {
        CloseSocket(s);
        return;
    }
    auto c = std::make_unique<Connection>();
    c->socket = s;
    c->state = Connection::State::Connecting;
    c->id = id;
    c->name = name;
    c->address = address;
    c->listenPort = port;
    c->startedAt = Now();
    connections.push_back(std::move(c));
}

// The receiving end of the hello that ServeConnection sends to listed players. The sender gets no
// answer: it counts itself Ready at once and notices a refusal when the link closes.
void OwnTransport::HandleHello(Connection& c, const std::vector<uint8_t>& payload) {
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
    c.state = Connection::State::Ready;
    c.announced = true;
    // A host that took over may not have known of this player yet: with nextId at 5, a hello from
    // 7 moves it to 8, so that id is not handed out again.
    if (hosting && id >= nextId) nextId = id + 1;
    Queue(NetMessageKind::CreatePlayer, id);
}

// While joining, inSession is already set but localId is still 0 and no instance has come from the
// host, so hellos are turned away until the welcome.
bool OwnTransport::SessionMatches(const uint8_t* application, const uint8_t* instance) const {
    return inSession && localId != 0 && std::memcmp(application, kNetApplicationGuid, 16) == 0 &&
           std::memcmp(instance, sessionInstance, 16) == 0;
}

// ---- The worker ---------------------------------------------------------------------------------

void OwnTransport::StartWorker() {
    if (worker.joinable()) return;
    stopping = false;
    worker = std::thread([this] { WorkerLoop(); });
}

// Each round lists the sockets under the lock, waits without it, serves what is ready under it and
// then raises the collected messages without it. The wait must stay outside the lock, or the
// program's calls would block for up to 20 milliseconds.
void OwnTransport::WorkerLoop() {
    while (!stopping) {
        fd_set readable, writable, failed;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        int watched = 0;
        {
            std::lock_guard<std::mutex> hold(lock);
            auto watch = [&](SOCKET s, fd_set& set) {
                if (s != INVALID_SOCKET && set.fd_count < FD_SETSIZE) {
                    FD_SET(s, &set);
                    ++watched;
                }
            };
            watch(listenSocket, readable);
            watch(querySocket, readable);
            for (const auto& c : connections) {
                watch(c->socket, readable);
                // Windows shows a finished connect in the writable set and a failed one in the
                // failed set, so both are watched.
                if (c->state == Connection::State::Connecting) {
                    watch(c->socket, writable);
                    watch(c->socket, failed);
                } else if (c->outSent < c->out.size()) {
                    // Watched only with output pending: an idle socket is writable nearly all the
                    // time, and select would return at once in every round.
                    watch(c->socket, writable);
                }
            }
        }
        // Also about the longest that output left over by SendTo on another thread waits to be
        // watched, since the sets were built before the wait.
        timeval wait = {0, kWorkerWaitMicroseconds};
        // Windows' select refuses three empty sets, so an idle transport sleeps instead.
        if (watched == 0)
            Sleep(kWorkerWaitMicroseconds / 1000);
        else if (select(0, &readable, &writable, &failed, &wait) < 0)
            Sleep(kWorkerWaitMicroseconds / 1000);

        std::vector<Event> raised;
        std::vector<Connection*> indicating;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (querySocket != INVALID_SOCKET && FD_ISSET(querySocket, &readable)) ServeQueries();
            if (listenSocket != INVALID_SOCKET && FD_ISSET(listenSocket, &readable))
                AcceptConnections();
            // By index, because HandleWelcome appends connections while this loop runs and could
            // invalidate an iterator. c itself stays put, as the vector holds pointers. A socket
            // added since select is in none of the sets and so counts as not ready.
            for (size_t i = 0; i < connections.size(); ++i) {
                Connection& c = *connections[i];
                if (c.socket == INVALID_SOCKET) continue;
                ServeConnection(c, FD_ISSET(c.socket, &readable) != 0,
                                FD_ISSET(c.socket, &writable) != 0,
                                FD_ISSET(c.socket, &failed) != 0);
            }
            for (auto it = connections.begin(); it != connections.end();) {
                if ((*it)->dead) {
                    // The one place that removes single connections while the worker runs. Other
                    // code only sets dead, so no link disappears while ServeConnection or the list
                    // of indicating pointers still uses it.
                    Bury(**it);
                    it = connections.erase(it);
                } else {
                    if ((*it)->state == Connection::State::Indicating)
                        indicating.push_back(it->get());
                    ++it;
                }
            }
            raised.swap(events);
        }
        Dispatch(raised);

        // Connect requests: the handler supplies the reply outside the lock, then the joiner is
        // admitted. Connections are only removed by this thread, so the pointers stay valid.
        for (Connection* c : indicating) {
            std::string reply;
            NetPeerMessage message{NetMessageKind::IndicateConnect};
            message.reply = &reply;
            handler->HandleNetMessage(message);
            std::lock_guard<std::mutex> hold(lock);
            if (c->state == Connection::State::Indicating && !c->dead) AdmitPlayer(*c, reply);
        }
        if (!indicating.empty()) {
            {
                std::lock_guard<std::mutex> hold(lock);
                // Dispatch left raised empty, so the swap empties events too. Without this second
                // pass the new player's create message would wait for the next round.
                raised.swap(events);
            }
            Dispatch(raised);
        }
    }
}

// Needs the transport's lock to be free: the handler calls GetPeerInfo and others that take it,
// and locking a std::mutex twice on one thread is undefined, in practice often a deadlock.
void OwnTransport::Dispatch(std::vector<Event>& list) {
    for (Event& e : list) {
        if (e.message.kind == NetMessageKind::Receive) {
            e.message.data = e.payload.data();
            e.message.size = uint32_t(e.payload.size());
        }
        handler->HandleNetMessage(e.message);
    }
    list.clear();
}

void OwnTransport::AcceptConnections() {
    for (int i = 0; i < 16; ++i) {
        sockaddr_in from = {};
        int fromLength = sizeof from;
        SOCKET s = accept(listenSocket, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (s == INVALID_SOCKET) return;
        if (!SetNonBlocking(s)) {
            closesocket(s);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->socket = s;
        c->state = Connection::State::AwaitFirst;
        c->address = AddressText(from);
        c->startedAt = Now();
        connections.push_back(std::move(c));
    }
}

void OwnTransport::ServeConnection(Connection& c, bool readable, bool writable, bool failed) {
    const double now = Now();
    if (c.state == Connection::State::Connecting) {
        if (failed) {
            c.dead = true;
        } else if (writable) {
            int error = 0;
            int length = sizeof error;
            // Writable only says that the connect has ended; SO_ERROR says how, with 0 for
            // success.
            getsockopt(c.socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
            if (error != 0) {
                c.dead = true;
            } else if (c.toHost) {
                NetFieldWriter w;
                w.Bytes(kNetApplicationGuid, 16);
                w.String(localName);
                w.U32(BoundPort(listenSocket));
                c.state = Connection::State::AwaitWelcome;
                Send(c, FrameConnectRequest, w.Out());
            } else {
                NetFieldWriter w;
                w.Bytes(kNetApplicationGuid, 16);
                w.Bytes(sessionInstance, 16);
                w.U32(localId);
                w.String(localName);
                w.U32(BoundPort(listenSocket));
                c.state = Connection::State::Ready;
                // Pairs the create message queued below with a destroy message from Bury, also
                // when the other player refuses the hello.
                c.announced = true;
                Send(c, FrameHello, w.Out());
                Queue(NetMessageKind::CreatePlayer, c.id);
            }
        }
        if (c.state == Connection::State::Connecting &&
            now - c.startedAt > OwnTransportSettings().connectMilliseconds / 1000.0) {
            c.dead = true;
        }
        if (c.dead && c.toHost) {
            inSession = false;
            events.push_back(Event{NetPeerMessage{NetMessageKind::ConnectComplete}, {}});
            c.toHost = false;
        }
        return;
    }
    if (readable) {
        // At most 64 reads of 16384 bytes, 1048576 in all, so a fast sender cannot keep the lock
        // from the others; more waits for the next round.
        for (int i = 0; i < 64 && !c.dead; ++i) {
            uint8_t buffer[16384];
            const int n = recv(c.socket, reinterpret_cast<char*>(buffer), sizeof buffer, 0);
            if (n > 0) {
                c.reader.Append(buffer, size_t(n));
                continue;
            }
            if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) c.dead = true;
            break;
        }
        uint8_t kind;
        std::vector<uint8_t> payload;
        // One read may bring several frames or only part of one; the reader keeps the rest for
        // later. A frame that makes HandleFrame set dead stops the ones behind it.
        while (!c.dead && c.reader.Next(&kind, &payload))
            HandleFrame(c, kind, payload);
        if (c.reader.Broken()) c.dead = true;
    }
    if (c.dead) return;
    // A silent half-open connection may not hold a slot in the handshake for ever.
    const bool handshaking =
        c.state == Connection::State::AwaitFirst || c.state == Connection::State::AwaitWelcome;
    if (handshaking && now - c.startedAt > OwnTransportSettings().connectMilliseconds / 1000.0) {
        c.dead = true;
        return;
    }
    // A new request goes out even if the last was not answered. The raised sequence then makes a
    // late reply count for nothing: an answer to 7 that comes after 8 was sent does not match.
    if (c.state == Connection::State::Ready && now - c.lastPingAt > kPingEverySeconds) {
        NetFieldWriter w;
        w.U32(++c.pingSequence);
        c.pingSentAt = now;
        c.lastPingAt = now;
        c.pingOutstanding = true;
        Send(c, FramePingRequest, w.Out());
    }
    if (writable) Flush(c);
    if (c.closeAfterFlush && c.outSent >= c.out.size()) c.dead = true;
}

void OwnTransport::HandleFrame(Connection& c, uint8_t kind, const std::vector<uint8_t>& payload) {
    using State = Connection::State;
    switch (kind) {
        case FrameConnectRequest:
            if (c.state == State::AwaitFirst)
                HandleConnectRequest(c, payload);
            else
                c.dead = true;
            break;
        case FrameHello:
            if (c.state == State::AwaitFirst)
                HandleHello(c, payload);
            else
                c.dead = true;
            break;
        case FrameWelcome:
            if (c.state == State::AwaitWelcome)
                HandleWelcome(c, payload);
            else
                c.dead = true;
            break;
        case FrameAppData:
            if (c.state == State::Ready) {
                Event e{NetPeerMessage{NetMessageKind::Receive}, payload};
                e.message.playerId = c.id;
                events.push_back(std::move(e));
            }
            break;
        case FramePingRequest:
            if (c.state == State::Ready) Send(c, FramePingReply, payload);
            break;
        case FramePingReply: {
            NetFieldReader r(payload.data(), payload.size());
            uint32_t sequence = 0;
            if (r.U32(&sequence) && c.pingOutstanding && sequence == c.pingSequence) {
                // Adding 0.5 rounds to the nearest millisecond: 12.6 becomes 13.1 and is cut to
                // 13.
                c.roundTripMs = uint32_t((Now() - c.pingSentAt) * 1000.0 + 0.5);
                c.hasRoundTrip = true;
                c.pingOutstanding = false;
            }
            break;
        }
        default:
            c.dead = true;  // a peer that speaks another protocol
            break;
    }
}

// Closes the link and tells the handler what it must know: a failed join for a link still on its
// way to the host, then the player's end if it was announced, then the new host. DestroyPlayer
// goes before HostMigrate, so the old host's slot is empty when the new one is marked.
void OwnTransport::Bury(Connection& c) {
    CloseConnectionSocket(c.socket);
    if (c.toHost) {
        inSession = false;
        events.push_back(Event{NetPeerMessage{NetMessageKind::ConnectComplete}, {}});
    }
    if (!c.announced) return;
    Queue(NetMessageKind::DestroyPlayer, c.id);
    if (c.isHost) {
        c.isHost = false;
        MigrateHost();
    }
}

// Every remaining player sees the same table, so each picks the same new host: the lowest id.
void OwnTransport::MigrateHost() {
    // Starting from our own id means that a player left alone becomes the host. After host 1
    // leaves, players 2, 3 and 5 all arrive at 2.
    NetPlayerId newHost = localId;
    for (const auto& other : connections) {
        if (other->state == Connection::State::Ready && !other->dead && other->id < newHost)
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
        // The highest id also counts links that are still connecting, since their ids are taken:
        // with 2, 3 and 5 known, the next joiner gets 6.
        nextId = highest + 1;
        // Answer searches on the session port if it is free now that the old host is gone.
        if (querySocket == INVALID_SOCKET) querySocket = OpenBound(SOCK_DGRAM, uint16_t(kNetPort));
    }
    Queue(NetMessageKind::HostMigrate, newHost);
}

// Needs the lock. The event waits for the worker, so messages reach the handler in the order they
// were queued.
void OwnTransport::Queue(NetMessageKind kind, NetPlayerId id) {
    Event e{NetPeerMessage{kind}, {}};
    e.message.playerId = id;
    events.push_back(std::move(e));
}

// Tries to send at once, so a frame usually need not wait for the worker. What the socket does not
// take stays in out, and WorkerLoop then watches for room.
void OwnTransport::Send(Connection& c, uint8_t kind, const std::vector<uint8_t>& payload) {
    AppendNetFrame(c.out, kind, payload);
    Flush(c);
}

void OwnTransport::Flush(Connection& c) {
    while (c.outSent < c.out.size() && c.socket != INVALID_SOCKET) {
        const size_t chunk = std::min<size_t>(c.out.size() - c.outSent, 1u << 20);
        const int n =
            send(c.socket, reinterpret_cast<const char*>(c.out.data() + c.outSent), int(chunk), 0);
        if (n > 0) {
            c.outSent += size_t(n);
            continue;
        }
        // A full socket buffer is no error; the rest waits. Other failures only mark the link,
        // since SendTo may be running this on the program's thread.
        if (WSAGetLastError() != WSAEWOULDBLOCK) c.dead = true;
        break;
    }
    if (c.outSent == c.out.size()) {
        c.out.clear();
        c.outSent = 0;
    }
}

// Finds a live player by id. The pointer is good only while the caller holds the lock, because the
// worker may erase the connection afterwards.
Connection* OwnTransport::Ready(NetPlayerId id) {
    for (auto& c : connections) {
        if (c->id == id && c->state == Connection::State::Ready && !c->dead) return c.get();
    }
    return nullptr;
}

// ---- Calls from the program's thread ------------------------------------------------------------

bool OwnTransport::SendTo(NetPlayerId player, const uint8_t* data, uint32_t size, uint32_t) {
    if (size + size_t(5) > kNetMaxFrameSize || (size > 0 && data == nullptr)) return false;
    std::lock_guard<std::mutex> hold(lock);
    Connection* c = Ready(player);
    if (!c || c->out.size() - c->outSent > kMaxPendingOutput) return false;
    Send(*c, FrameAppData, std::vector<uint8_t>(data, data + size));
    return true;
}

bool OwnTransport::DestroyPeer(NetPlayerId player) {
    std::lock_guard<std::mutex> hold(lock);
    Connection* c = Ready(player);
    if (!c) return false;
    c->dead = true;  // the worker closes it and raises the destroy message
    return true;
}

bool OwnTransport::GetPeerInfo(NetPlayerId player, NetPlayerDetails* details) {
    std::lock_guard<std::mutex> hold(lock);
    // Id 0 is tested apart because localId is 0 outside a session, and asking for player 0 would
    // otherwise return this player.
    if (player != 0 && player == localId) {
        details->name = localName;
        details->flags = kNetPlayerLocal | (hosting ? kNetPlayerHost : 0);
        return true;
    }
    const Connection* c = Ready(player);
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
    const Connection* c = Ready(player);
    if (!c) return false;
    *hostName = c->address;
    return true;
}

bool OwnTransport::GetRoundTripMilliseconds(NetPlayerId player, uint32_t* milliseconds) {
    std::lock_guard<std::mutex> hold(lock);
    const Connection* c = Ready(player);
    // False until the first ping reply has come, so a caller does not take the initial 0 for a
    // measured time.
    if (!c || !c->hasRoundTrip) return false;
    *milliseconds = c->roundTripMs;
    return true;
}

// The worker is joined before the lock is taken: it needs the lock to finish its round, so joining
// under it would hang. The handler must not call this from the worker, because a thread cannot
// join itself.
void OwnTransport::Close() {
    stopping = true;
    if (worker.joinable()) worker.join();
    std::lock_guard<std::mutex> hold(lock);
    for (auto& c : connections) {
        Flush(*c);  // what was queued last (a goodbye text, say) still goes out
        CloseConnectionSocket(c->socket);
    }
    connections.clear();
    // Messages not yet raised are dropped and no destroy messages follow; NetSession empties its
    // slots itself in Leave.
    events.clear();
    CloseSocket(listenSocket);
    CloseSocket(querySocket);
    inSession = false;
    hosting = false;
    localId = 0;
}

}  // namespace

// One set of options shared by all transports. It is read at each use and not under a common lock,
// so set it before a worker runs.
OwnTransportOptions& OwnTransportSettings() {
    static OwnTransportOptions options;
    return options;
}

std::unique_ptr<NetPeer> CreateOwnTransport() {
    return std::make_unique<OwnTransport>();
}
