// The own transport's insides, shared by its files: the frame kinds of its protocol, one record
// per TCP connection, and the transport class. Everything in OwnTransport below `lock` is guarded
// by it; the worker thread is the only one that removes connections.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/failure_trace.h"
#include "net/net_frames.h"
#include "net/net_player_ids.h"
#include "net/net_search_replies.h"
#include "net/peer_own_transport.h"

namespace owntransport {

enum FrameKind : uint8_t {
    FrameConnectRequest = 1,  // joiner -> host: application, name, listening port
    FrameWelcome = 2,         // host -> joiner: result, ids, token, session, the other players
    FrameHello = 3,           // joiner -> every other player: application, session, id, token, ...
    FrameAppData = 4,         // a batch
    FramePingRequest = 5,
    FramePingReply = 6,
    FramePlayerAnnounce = 7,  // host -> every other player: a joiner's id and admission token
};

enum WelcomeResult : uint32_t { WelcomeAccepted = 0, WelcomeWrongApplication = 1, WelcomeFull = 2 };

constexpr uint8_t kQueryMagic[4] = {'A', 'D', 'X', 'Q'};
constexpr uint8_t kReplyMagic[4] = {'A', 'D', 'X', 'R'};
constexpr size_t kMaxNameLength = 256;
// Players in one session, the host included, whatever limit the program asked for (0 means no
// limit of its own): bounds the welcome's list and what a session may hold per peer.
constexpr uint32_t kMaxSessionPlayers = 64;
// Everything queued for one peer (batches, relays, ping replies): a peer that does not read makes
// us hold no more than this, and one whose queue stays full this long is dropped.
constexpr size_t kMaxQueuedOutput = 8u << 20;
constexpr double kQueueFullGraceSeconds = 5.0;
// Connections still in their handshake: at most this many in all and from one address; the
// oldest gives way to a newcomer, so silent connections cannot lock real joiners out.
constexpr size_t kMaxHandshakes = 64;
constexpr size_t kMaxHandshakesPerAddress = 8;
// The welcome lists up to kMaxSessionPlayers players with two names each.
constexpr uint32_t kMaxWelcomeFrameSize = 64u << 10;
constexpr uint32_t kPingPayloadSize = 4;
constexpr double kPingEverySeconds = 1.0;
constexpr double kPortClaimEverySeconds = 1.0;
constexpr int kWorkerWaitMilliseconds = 20;
// Work done per wait, so one busy socket cannot starve the others.
constexpr int kMaxAcceptsPerWait = 256;
constexpr int kMaxDatagramsPerWait = 64;
constexpr int kMaxReadsPerWait = 8;

double Now();
// Secrets (admission tokens, session instances) from the system's random source.
bool FillRandom(uint8_t* out, size_t size);
std::string AddressText(const sockaddr_in& address);
bool SetNonBlocking(SOCKET s);
void CloseSocket(SOCKET& s);
// Closing a TCP socket with unread input makes Windows reset the connection, and a reset can cost
// the other side the last bytes we sent it; so this finishes sending, reads what is left, closes.
void CloseConnectionSocket(SOCKET& s);
// Starts a non-blocking TCP connect; INVALID_SOCKET (and a trace line naming `function`) when it
// could not even begin.
SOCKET StartConnect(const sockaddr_in& target, const char* function);
// A TCP (listening) or UDP socket bound to `port` (0: any free port) on the listening address:
// 127.0.0.1 for loopback-only runs, else every interface. Non-blocking; INVALID_SOCKET on failure,
// which leaves a trace line naming `function` (null: a failure that is expected and retried).
SOCKET OpenBound(int type, uint16_t port, const char* function);
// The last Winsock error as a trace line.
void TraceSocketFailure(const char* call, const char* function, const std::string& subject);
uint16_t BoundPort(SOCKET s);

struct PeerConnection {
    enum class State {
        Connecting,     // our non-blocking connect has not finished
        AwaitFirst,     // accepted: waiting for a connect request or a hello
        AwaitAnnounce,  // sent a hello before the host's announcement of it reached us
        Indicating,     // a connect request is being shown to the handler
        AwaitWelcome,   // we asked the host to join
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
    uint32_t remoteAddress = 0;  // IPv4, host order: handshakes are limited per address
    uint32_t listenPort = 0;
    AdmissionToken helloToken = {};  // AwaitAnnounce: what the hello claimed
    double startedAt = 0;
    double queueFullSince = 0;  // when a frame last found the output queue full (0: not full)
    NetFrameReader reader;
    std::vector<uint8_t> out;
    size_t outSent = 0;
    size_t Queued() const { return out.size() - outSent; }
    bool Handshaking() const {
        return !dead && !toHost && (state == State::AwaitFirst || state == State::AwaitAnnounce);
    }
    uint32_t pingSequence = 0;
    double pingSentAt = 0;
    bool pingOutstanding = false;
    double lastPingAt = 0;
    uint32_t roundTripMs = 0;
    bool hasRoundTrip = false;
};

struct PeerEvent {
    NetPeerMessage message;
    std::vector<uint8_t> payload;
};

class OwnTransport : public NetPeer {
public:
    OwnTransport() {
        const int started = WSAStartup(MAKEWORD(2, 2), &winsock);
        winsockReady = started == 0;
        if (!winsockReady)
            TraceFailedCall("WSAStartup", ResultFromWin32(uint32_t(started)),
                            "CreatePlatformNetPeer");
    }
    ~OwnTransport() override {
        Close();
        if (winsockReady) WSACleanup();
    }

    bool Initialize(NetMessageHandler* messageHandler) override {
        handler = messageHandler;
        return winsockReady && handler != nullptr;
    }

    bool SetPeerInfo(const std::string& name) override {
        std::lock_guard<std::mutex> hold(lock);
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
    void LimitHandshakes(const PeerConnection& newcomer);
    void ServeConnection(PeerConnection& c, bool readable, bool writable, bool failed);
    void CompleteConnect(PeerConnection& c);
    void ReadFrames(PeerConnection& c);
    // Takes the whole frames the reader holds and handles them in order.
    void HandleBufferedFrames(PeerConnection& c);
    void HandleFrame(PeerConnection& c, uint8_t kind, const std::vector<uint8_t>& payload);
    void HandleConnectRequest(PeerConnection& c, const std::vector<uint8_t>& payload);
    void HandleWelcome(PeerConnection& c, const std::vector<uint8_t>& payload);
    void HandleHello(PeerConnection& c, const std::vector<uint8_t>& payload);
    void HandleAnnounce(PeerConnection& c, const std::vector<uint8_t>& payload);
    void AcceptHello(PeerConnection& c);
    void AdmitPlayer(PeerConnection& c, const std::string& reply);
    uint32_t PlayerLimit() const;
    uint32_t PlayersPresent() const;
    bool IdTaken(NetPlayerId id) const;
    void ConnectToListedPlayer(NetPlayerId id, const std::string& name, const std::string& address,
                               uint32_t port);
    void Bury(PeerConnection& c);
    void MigrateHost();
    void ClaimSessionPort();
    void Queue(NetMessageKind kind, NetPlayerId id);
    void RaiseJoinFailed(PeerConnection& c);
    // Queues a frame; false (and nothing queued) when the peer's queue has no room for it. The
    // worker's answers wait for the one flush after a connection's frames are read, so a flood of
    // small requests costs one system call per wait, not one each.
    enum class FlushNow : bool { No, Yes };
    bool Send(PeerConnection& c, uint8_t kind, const std::vector<uint8_t>& payload,
              FlushNow flush = FlushNow::Yes);
    void Flush(PeerConnection& c);
    bool SessionMatches(const uint8_t* application, const uint8_t* instance) const;
    PeerConnection* Ready(NetPlayerId id);
    void Dispatch(std::vector<PeerEvent>& list);

    WSADATA winsock = {};
    bool winsockReady = false;
    NetMessageHandler* handler = nullptr;

    std::mutex lock;  // guards everything below
    std::string localName;
    std::string sessionName;
    uint32_t maxPlayers = 0;
    uint32_t sessionPort = kNetPort;  // where joiners connect and searches ask
    double lastPortClaim = 0;
    uint8_t sessionInstance[kNetGuidSize] = {};
    bool inSession = false;  // hosting, or joined (or joining)
    bool hosting = false;
    NetPlayerId localId = 0;
    PlayerIdBook ids;
    AdmissionToken localToken = {};  // the host's proof of our admission, shown in our hellos
    SearchReplyLimiter searchReplies;
    SOCKET listenSocket = INVALID_SOCKET;  // TCP: joiners (host) and other players (everyone)
    SOCKET querySocket = INVALID_SOCKET;   // UDP: search queries, host only
    std::vector<std::unique_ptr<PeerConnection>> connections;
    std::vector<PeerEvent> events;

    std::thread worker;
    std::atomic<bool> stopping{false};
};

}  // namespace owntransport
