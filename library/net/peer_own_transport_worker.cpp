// The worker thread: waits on every socket (WSAPoll, so the number of connections has no fixed
// ceiling), accepts, completes connects, reads frames, pings, keeps each peer's memory bounded,
// and raises the collected messages once the transport's lock is let go.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "net/peer_own_transport_state.h"

#include <algorithm>

namespace owntransport {

namespace {

// How long a connect or a handshake may take (the program's setting).
double HandshakeSeconds() {
    return OwnTransportSettings().connectMilliseconds / 1000.0;
}

}  // namespace

void OwnTransport::StartWorker() {
    if (worker.joinable()) return;
    stopping = false;
    worker = std::thread([this] { WorkerLoop(); });
}

void OwnTransport::WorkerLoop() {
    std::vector<WSAPOLLFD> polled;
    std::vector<PeerConnection*> polledConnections;
    while (!stopping) {
        polled.clear();
        polledConnections.clear();
        size_t watchedConnections = 0;
        {
            std::lock_guard<std::mutex> hold(lock);
            auto watch = [&](SOCKET s, SHORT events, PeerConnection* c) {
                WSAPOLLFD entry = {};
                entry.fd = s;
                entry.events = events;
                polled.push_back(entry);
                polledConnections.push_back(c);
            };
            if (listenSocket != INVALID_SOCKET) watch(listenSocket, POLLRDNORM, nullptr);
            if (querySocket != INVALID_SOCKET) watch(querySocket, POLLRDNORM, nullptr);
            for (const auto& c : connections) {
                if (c->socket == INVALID_SOCKET) continue;
                const bool wantsWrite =
                    c->state == PeerConnection::State::Connecting || c->Queued() > 0;
                // A hello waiting for its announcement is not read further (see ReadFrames).
                const bool wantsRead = c->state != PeerConnection::State::AwaitAnnounce;
                watch(c->socket,
                      SHORT((wantsRead ? POLLRDNORM : 0) | (wantsWrite ? POLLWRNORM : 0)), c.get());
            }
            watchedConnections = connections.size();
        }
        if (polled.empty() ||
            WSAPoll(polled.data(), ULONG(polled.size()), kWorkerWaitMilliseconds) < 0) {
            Sleep(kWorkerWaitMilliseconds);
            for (WSAPOLLFD& entry : polled)
                entry.revents = 0;
        }

        std::vector<PeerEvent> raised;
        std::vector<PeerConnection*> indicating;
        {
            std::lock_guard<std::mutex> hold(lock);
            const double now = Now();
            if (hosting && now - lastPortClaim > kPortClaimEverySeconds) {
                lastPortClaim = now;
                ClaimSessionPort();
            }
            ids.ExpireAnnouncements(now, 2 * HandshakeSeconds());
            for (size_t i = 0; i < polled.size(); ++i) {
                const SHORT revents = polled[i].revents;
                const bool readable = (revents & (POLLRDNORM | POLLHUP | POLLERR)) != 0;
                PeerConnection* c = polledConnections[i];
                if (c == nullptr) {
                    // The listening sockets may have been replaced since (a new host's port).
                    if (!readable) continue;
                    if (polled[i].fd == querySocket) ServeQueries();
                    if (polled[i].fd == listenSocket) AcceptConnections();
                    continue;
                }
                if (c->socket != polled[i].fd) continue;
                ServeConnection(*c, readable, (revents & POLLWRNORM) != 0,
                                (revents & (POLLERR | POLLHUP)) != 0);
            }
            // Connections added since the wait began (only appended: this thread alone removes)
            // still time out and ping.
            for (size_t i = watchedConnections; i < connections.size(); ++i)
                ServeConnection(*connections[i], false, false, false);
            for (auto it = connections.begin(); it != connections.end();) {
                if ((*it)->dead) {
                    Bury(**it);
                    it = connections.erase(it);
                } else {
                    if ((*it)->state == PeerConnection::State::Indicating)
                        indicating.push_back(it->get());
                    ++it;
                }
            }
            raised.swap(events);
        }
        Dispatch(raised);

        // Connect requests: the handler supplies the reply outside the lock, then the joiner is
        // admitted. Connections are only removed by this thread, so the pointers stay valid.
        for (PeerConnection* c : indicating) {
            std::string reply;
            NetPeerMessage message{NetMessageKind::IndicateConnect};
            message.reply = &reply;
            handler->HandleNetMessage(message);
            std::lock_guard<std::mutex> hold(lock);
            if (c->state == PeerConnection::State::Indicating && !c->dead) AdmitPlayer(*c, reply);
        }
        if (!indicating.empty()) {
            {
                std::lock_guard<std::mutex> hold(lock);
                raised.swap(events);
            }
            Dispatch(raised);
        }
    }
}

void OwnTransport::Dispatch(std::vector<PeerEvent>& list) {
    for (PeerEvent& e : list) {
        if (e.message.kind == NetMessageKind::Receive) {
            e.message.data = e.payload.data();
            e.message.size = uint32_t(e.payload.size());
        }
        handler->HandleNetMessage(e.message);
    }
    list.clear();
}

void OwnTransport::AcceptConnections() {
    for (int i = 0; i < kMaxAcceptsPerWait; ++i) {
        sockaddr_in from = {};
        int fromLength = sizeof from;
        SOCKET s = accept(listenSocket, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (s == INVALID_SOCKET) {
            // The joiner stays in the backlog and is taken at the next wait.
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                TraceSocketFailure("accept", "UpdateNetwork",
                                   std::to_string(BoundPort(listenSocket)));
            return;
        }
        if (!SetNonBlocking(s)) {
            closesocket(s);
            continue;
        }
        auto c = std::make_unique<PeerConnection>();
        c->socket = s;
        c->state = PeerConnection::State::AwaitFirst;
        c->address = AddressText(from);
        c->remoteAddress = ntohl(from.sin_addr.s_addr);
        c->startedAt = Now();
        c->reader.SetLimit(kNetMaxHandshakeFrameSize);
        LimitHandshakes(*c);
        connections.push_back(std::move(c));
    }
}

// Makes room for a newcomer's handshake: the oldest handshake from its address gives way when that
// address has its share, and the oldest of all when the transport has.
void OwnTransport::LimitHandshakes(const PeerConnection& newcomer) {
    size_t total = 0, fromAddress = 0;
    PeerConnection *oldest = nullptr, *oldestFromAddress = nullptr;
    for (const auto& c : connections) {
        if (!c->Handshaking()) continue;
        ++total;
        if (!oldest || c->startedAt < oldest->startedAt) oldest = c.get();
        if (c->remoteAddress != newcomer.remoteAddress) continue;
        ++fromAddress;
        if (!oldestFromAddress || c->startedAt < oldestFromAddress->startedAt)
            oldestFromAddress = c.get();
    }
    if (fromAddress >= kMaxHandshakesPerAddress)
        oldestFromAddress->dead = true;
    else if (total >= kMaxHandshakes)
        oldest->dead = true;
}

void OwnTransport::CompleteConnect(PeerConnection& c) {
    NetFieldWriter w;
    if (c.toHost) {
        w.Bytes(kNetApplicationGuid, kNetGuidSize);
        w.String(localName);
        w.U32(BoundPort(listenSocket));
        c.state = PeerConnection::State::AwaitWelcome;
        Send(c, FrameConnectRequest, w.Out());
        return;
    }
    w.Bytes(kNetApplicationGuid, kNetGuidSize);
    w.Bytes(sessionInstance, kNetGuidSize);
    w.U32(localId);
    w.Bytes(localToken.data(), localToken.size());
    w.String(localName);
    w.U32(BoundPort(listenSocket));
    c.state = PeerConnection::State::Ready;
    c.reader.SetLimit(kNetMaxFrameSize);
    c.announced = true;
    Send(c, FrameHello, w.Out());
    Queue(NetMessageKind::CreatePlayer, c.id);
}

void OwnTransport::ServeConnection(PeerConnection& c, bool readable, bool writable, bool failed) {
    const double now = Now();
    if (c.dead) return;
    if (c.state == PeerConnection::State::Connecting) {
        if (failed || writable) {
            int error = 0;
            int length = sizeof error;
            getsockopt(c.socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
            if (failed || error != 0) {
                TraceFailedCall("connect",
                                ResultFromWin32(uint32_t(error ? error : WSAECONNREFUSED)),
                                c.toHost ? "JoinNetSession" : "UpdateNetwork", c.address);
                c.dead = true;
            } else {
                CompleteConnect(c);
            }
        }
        if (c.state == PeerConnection::State::Connecting &&
            now - c.startedAt > HandshakeSeconds()) {
            if (c.toHost)
                TraceFailure("no answer within the connect time", "JoinNetSession", c.address);
            c.dead = true;
        }
        if (c.dead) RaiseJoinFailed(c);
        return;
    }
    if (readable) ReadFrames(c);
    if (c.dead) return;
    // A silent half-open connection may not hold a slot in the handshake for ever.
    const bool handshaking = c.Handshaking() || c.state == PeerConnection::State::AwaitWelcome;
    if (handshaking && now - c.startedAt > HandshakeSeconds()) {
        if (c.toHost)
            TraceFailure("the host did not welcome us in time", "JoinNetSession", c.address);
        RaiseJoinFailed(c);
        return;
    }
    if (c.state == PeerConnection::State::Ready && now - c.lastPingAt > kPingEverySeconds) {
        NetFieldWriter w;
        w.U32(++c.pingSequence);
        c.lastPingAt = now;
        if (Send(c, FramePingRequest, w.Out())) {
            c.pingSentAt = now;
            c.pingOutstanding = true;
        }
    }
    // One flush sends what the frames just read were answered with and what waited for room.
    if (readable || writable) Flush(c);
    // A peer that lets its queue stay full is not reading: it goes, rather than make us hold more.
    if (c.Queued() < kMaxQueuedOutput / 2) c.queueFullSince = 0;
    if (c.queueFullSince > 0 && now - c.queueFullSince > kQueueFullGraceSeconds) c.dead = true;
    if (c.closeAfterFlush && c.Queued() == 0) c.dead = true;
}

// Reads in pieces and takes whole frames out after each, so what waits in the reader stays within
// one frame and one piece; a few pieces per wait, so one busy peer cannot starve the others.
// After a hello that waits for its announcement nothing more is read or handled: the player sends
// its pings and data at once, and they are handled in order once the hello is believed.
void OwnTransport::ReadFrames(PeerConnection& c) {
    using State = PeerConnection::State;
    for (int i = 0; i < kMaxReadsPerWait && !c.dead && c.state != State::AwaitAnnounce; ++i) {
        uint8_t buffer[16384];
        const int n = recv(c.socket, reinterpret_cast<char*>(buffer), sizeof buffer, 0);
        if (n <= 0) {
            // A stream that lost bytes cannot be read on: the player is dropped, with a trace
            // when the platform refused the read (0 is the other side closing).
            const bool refused = n < 0 && WSAGetLastError() != WSAEWOULDBLOCK;
            if (refused) TraceSocketFailure("recv", "UpdateNetwork", c.address);
            if (n == 0 || refused) c.dead = true;
            break;
        }
        c.reader.Append(buffer, size_t(n));
        HandleBufferedFrames(c);
    }
    if (c.dead) RaiseJoinFailed(c);
}

// Stops behind a hello that has to wait for its announcement; what follows it stays buffered.
void OwnTransport::HandleBufferedFrames(PeerConnection& c) {
    uint8_t kind;
    std::vector<uint8_t> payload;
    while (!c.dead && c.state != PeerConnection::State::AwaitAnnounce &&
           c.reader.Next(&kind, &payload))
        HandleFrame(c, kind, payload);
    if (c.reader.Broken()) c.dead = true;
}

void OwnTransport::HandleFrame(PeerConnection& c, uint8_t kind,
                               const std::vector<uint8_t>& payload) {
    using State = PeerConnection::State;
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
        case FramePlayerAnnounce:
            if (c.state == State::Ready)
                HandleAnnounce(c, payload);
            else
                c.dead = true;
            break;
        case FrameAppData:
            if (c.state == State::Ready) {
                PeerEvent e{NetPeerMessage{NetMessageKind::Receive}, payload};
                e.message.playerId = c.id;
                events.push_back(std::move(e));
            }
            break;
        case FramePingRequest:
            if (c.state != State::Ready || payload.size() != kPingPayloadSize)
                c.dead = true;
            else
                Send(c, FramePingReply, payload, FlushNow::No);
            break;
        case FramePingReply: {
            NetFieldReader r(payload.data(), payload.size());
            uint32_t sequence = 0;
            if (payload.size() == kPingPayloadSize && r.U32(&sequence) && c.pingOutstanding &&
                sequence == c.pingSequence) {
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

void OwnTransport::Bury(PeerConnection& c) {
    CloseConnectionSocket(c.socket);
    RaiseJoinFailed(c);
    if (!c.announced) return;
    Queue(NetMessageKind::DestroyPlayer, c.id);
    if (c.isHost) {
        c.isHost = false;
        MigrateHost();
    }
}

void OwnTransport::Queue(NetMessageKind kind, NetPlayerId id) {
    PeerEvent e{NetPeerMessage{kind}, {}};
    e.message.playerId = id;
    events.push_back(std::move(e));
}

bool OwnTransport::Send(PeerConnection& c, uint8_t kind, const std::vector<uint8_t>& payload,
                        FlushNow flush) {
    if (c.Queued() + kNetFrameHeaderSize + payload.size() > kMaxQueuedOutput) {
        if (c.queueFullSince == 0) c.queueFullSince = Now();
        return false;
    }
    AppendNetFrame(c.out, kind, payload);
    if (flush == FlushNow::Yes) Flush(c);
    return true;
}

void OwnTransport::Flush(PeerConnection& c) {
    while (c.Queued() > 0 && c.socket != INVALID_SOCKET) {
        const size_t chunk = std::min<size_t>(c.Queued(), 1u << 20);
        const int n =
            send(c.socket, reinterpret_cast<const char*>(c.out.data() + c.outSent), int(chunk), 0);
        if (n > 0) {
            c.outSent += size_t(n);
            continue;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK) {
            TraceSocketFailure("send", "UpdateNetwork", c.address);
            c.dead = true;
        }
        break;
    }
    // What was sent is dropped as it goes, and a queue that once grew large gives its memory back.
    constexpr size_t kCompactAfter = 64u << 10;
    if (c.Queued() == 0) {
        if (c.out.capacity() > kCompactAfter) std::vector<uint8_t>().swap(c.out);
        c.out.clear();
        c.outSent = 0;
    } else if (c.outSent >= kCompactAfter) {
        c.out.erase(c.out.begin(), c.out.begin() + long(c.outSent));
        c.outSent = 0;
    }
}

}  // namespace owntransport
