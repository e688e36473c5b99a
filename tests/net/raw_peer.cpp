// The stranger's side of the own transport's frames, for the hostile-peer tests.
#include "net/raw_peer.h"

#include <algorithm>
#include <cstring>

#include "net/net_peer.h"

// The frame kinds and limits are the transport's own: the stranger speaks the same wire format.
using namespace owntransport;

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return to;
}

// Windows ignores the first argument of select. The wait is split into seconds and microseconds:
// 1500 ms becomes 1 s and 500000 us. A closed connection also counts as readable, and the recv
// that follows then reports it; a failed select looks the same as a timeout.
bool Readable(SOCKET s, DWORD milliseconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval wait = {long(milliseconds / 1000), long(milliseconds % 1000) * 1000};
    return select(0, &readable, nullptr, nullptr, &wait) > 0;
}

}  // namespace

RawPeer::RawPeer(uint16_t port) {
    s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in to = Loopback(port);
    // A failed connect still leaves a constructed object, so callers learn of it only through
    // Connected().
    connected =
        s != INVALID_SOCKET && connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

RawPeer::~RawPeer() {
    Close();
}

void RawPeer::Close() {
    if (s != INVALID_SOCKET) closesocket(s);
    // Resetting the handle lets a test close early: the destructor calls Close again and must not
    // close the same handle twice.
    s = INVALID_SOCKET;
}

bool RawPeer::SendBytes(const Bytes& bytes) {
    size_t at = 0;
    // send may take only part of the bytes, so the loop goes on from where it stopped. An empty
    // vector succeeds without touching the socket.
    while (at < bytes.size()) {
        const int n =
            send(s, reinterpret_cast<const char*>(bytes.data() + at), int(bytes.size() - at), 0);
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

bool RawPeer::SendFrame(uint8_t kind, const Bytes& payload) {
    Bytes stream;
    AppendNetFrame(stream, kind, payload);
    return SendBytes(stream);
}

RawPeer::Read RawPeer::NextFrame(uint8_t* kind, Bytes* payload, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Buffered bytes come before the clock and the socket: one recv may bring several frames,
        // and the later ones are handed out here even with a wait of 0.
        if (frames.Next(kind, payload)) return Read::Frame;
        // Unsigned subtraction stays right when the tick count wraps, and each pass waits only for
        // what is left of the time.
        const DWORD waited = GetTickCount() - start;
        if (waited >= milliseconds || !Readable(s, milliseconds - waited)) return Read::Timeout;
        char buffer[16384];
        const int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) return Read::Closed;
        frames.Append(reinterpret_cast<const uint8_t*>(buffer), size_t(n));
    }
}

// Bytes read here bypass the frame buffer, so NextFrame can't return them afterwards. A reset
// connection counts as closed, like an orderly end.
bool RawPeer::ClosedWithin(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= milliseconds || !Readable(s, milliseconds - waited)) return false;
        char buffer[16384];
        if (recv(s, buffer, sizeof buffer, 0) <= 0) return true;
    }
}

// True means a welcome was parsed, not that the host accepted: a refusal with a nonzero result
// also gives true, so check welcome->result. A first frame of another kind fails at once.
bool RawPeer::RequestToJoin(const std::string& name, RawWelcomeFields* welcome) {
    uint8_t kind = 0;
    Bytes payload;
    return SendFrame(FrameConnectRequest, ConnectRequestPayload(name)) &&
           NextFrame(&kind, &payload, 5000) == Read::Frame && kind == FrameWelcome &&
           ParseWelcome(payload, welcome);
}

Bytes ConnectRequestPayload(const std::string& name) {
    NetFieldWriter w;
    w.Bytes(kNetApplicationGuid, kNetGuidSize);
    w.String(name);
    w.U32(0);
    return w.Out();
}

Bytes HelloPayload(const uint8_t* instance, NetPlayerId id, const AdmissionToken& token,
                   const std::string& name) {
    NetFieldWriter w;
    w.Bytes(kNetApplicationGuid, kNetGuidSize);
    w.Bytes(instance, kNetGuidSize);
    w.U32(id);
    w.Bytes(token.data(), token.size());
    w.String(name);
    w.U32(0);
    return w.Out();
}

bool ParseWelcome(const Bytes& payload, RawWelcomeFields* welcome) {
    NetFieldReader r(payload.data(), payload.size());
    if (!r.U32(&welcome->result)) return false;
    // A refusal is read no further, and the remaining fields keep the values they had.
    if (welcome->result != 0) return true;
    std::string session, reply, hostName;
    uint32_t limit = 0, count = 0;
    // Fields are read in wire order, and the locals only move the reader past values nobody needs.
    // The count is checked before the loop relies on it. On failure, welcome may be partly filled.
    if (!r.U32(&welcome->yourId) || !r.U32(&welcome->hostId) ||
        !r.Bytes(welcome->token.data(), welcome->token.size()) ||
        !r.U32(&welcome->highestAssigned) || !r.Bytes(welcome->instance, kNetGuidSize) ||
        !r.String(&session, kMaxNameLength) || !r.U32(&limit) ||
        !r.String(&reply, kMaxNameLength) || !r.String(&hostName, kMaxNameLength) ||
        !r.U32(&count) || count > kMaxSessionPlayers)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        RawListedPlayer p;
        if (!r.U32(&p.id) || !r.String(&p.name, kMaxNameLength) ||
            !r.String(&p.address, kMaxNameLength) || !r.U32(&p.port))
            return false;
        // Players are appended, so a reused welcome keeps its earlier list.
        welcome->others.push_back(p);
    }
    return true;
}

Bytes SearchQuery(uint32_t nonce, size_t size) {
    NetFieldWriter w;
    w.Bytes(kQueryMagic, sizeof kQueryMagic);
    w.Bytes(kNetApplicationGuid, kNetGuidSize);
    w.U32(nonce);
    // Zeros fill the query up to the wanted size; a size below that of the fields cuts them off.
    w.Out().resize(size, 0);
    return w.Out();
}

SearchAnswers AskSessions(uint16_t port, const Bytes& query, int count, DWORD spreadMilliseconds,
                          DWORD waitMilliseconds) {
    SearchAnswers answers;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return answers;
    const sockaddr_in to = Loopback(port);
    const DWORD begun = GetTickCount();
    auto collect = [&](DWORD milliseconds) {
        const DWORD start = GetTickCount();
        for (DWORD waited = 0; waited < milliseconds; waited = GetTickCount() - start) {
            // Short slices of at most 10 ms, and less near the end, keep the wait within its time.
            // A reply doesn't end the wait, since more may follow.
            if (!Readable(s, std::min<DWORD>(10, milliseconds - waited))) continue;
            char buffer[2048];
            const int n = recv(s, buffer, sizeof buffer, 0);
            // Errors and empty datagrams aren't counted. On Windows, a datagram larger than the
            // buffer is such an error.
            if (n <= 0) continue;
            if (answers.replies == 0) answers.firstReply.assign(buffer, buffer + n);
            ++answers.replies;
            answers.replyBytes += size_t(n);
            answers.largestReply = std::max(answers.largestReply, size_t(n));
        }
    };
    for (int i = 0; i < count; ++i) {
        if (sendto(s, reinterpret_cast<const char*>(query.data()), int(query.size()), 0,
                   reinterpret_cast<const sockaddr*>(&to), sizeof to) == int(query.size())) {
            ++answers.sent;
            answers.sentBytes += query.size();
        }
        // Replies are drained between queries as well. The division rounds down: 1000 ms over 3
        // queries gives 333 ms after each, the last included.
        if (spreadMilliseconds > 0 && count > 1) collect(spreadMilliseconds / DWORD(count));
    }
    collect(waitMilliseconds);
    // The time includes the whole final wait, even when nothing answered.
    answers.seconds = (GetTickCount() - begun) / 1000.0;
    closesocket(s);
    return answers;
}
