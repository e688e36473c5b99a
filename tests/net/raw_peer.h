// A peer that speaks the own transport's frames byte by byte, as a stranger would: for tests that
// attack a host with what the library itself never sends. Every socket goes to 127.0.0.1 and every
// wait is bounded.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <string>
#include <vector>

#include "net/net_frames.h"
#include "net/net_player_ids.h"
#include "net/peer_own_transport_state.h"

using Bytes = std::vector<uint8_t>;

struct RawListedPlayer {
    NetPlayerId id = 0;
    std::string name, address;
    uint32_t port = 0;
};

struct RawWelcomeFields {
    uint32_t result = 0xFFFFFFFF;
    NetPlayerId yourId = 0, hostId = 0, highestAssigned = 0;
    AdmissionToken token = {};
    uint8_t instance[kNetGuidSize] = {};
    std::vector<RawListedPlayer> others;
};

class RawPeer {
public:
    explicit RawPeer(uint16_t port);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Connected() const { return connected; }
    bool SendBytes(const Bytes& bytes);
    bool SendFrame(uint8_t kind, const Bytes& payload);
    enum class Read { Frame, Closed, Timeout };
    Read NextFrame(uint8_t* kind, Bytes* payload, DWORD milliseconds);
    // Reads and drops everything until the other side closes (true) or the time runs out.
    bool ClosedWithin(DWORD milliseconds);
    // Sends a connect request of this application and reads the welcome.
    bool RequestToJoin(const std::string& name, RawWelcomeFields* welcome);
    void Close();

private:
    SOCKET s = INVALID_SOCKET;
    bool connected = false;
    NetFrameReader frames;
};

Bytes ConnectRequestPayload(const std::string& name);
Bytes HelloPayload(const uint8_t* instance, NetPlayerId id, const AdmissionToken& token,
                   const std::string& name);
bool ParseWelcome(const Bytes& payload, RawWelcomeFields* welcome);

// Search datagrams: a full-size query of this application, and what came back within the time.
Bytes SearchQuery(uint32_t nonce, size_t size);
struct SearchAnswers {
    size_t sent = 0, sentBytes = 0;
    size_t replies = 0, replyBytes = 0, largestReply = 0;
    double seconds = 0;  // from the first query to the last reply waited for
    Bytes firstReply;
};
// Sends `count` copies of `query` to 127.0.0.1:port (spread over `spreadMilliseconds`) and
// collects replies until `waitMilliseconds` after the last.
SearchAnswers AskSessions(uint16_t port, const Bytes& query, int count, DWORD spreadMilliseconds,
                          DWORD waitMilliseconds);
