// The worker thread: waits on every socket, accepts, completes connects, reads frames, pings, and
// raises the collected messages once the transport's lock is let go.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "net/own_transport_state.h"

namespace owntransport {

void OwnTransport::StartWorker() {
    if (worker.joinable()) return;
    // Must be cleared before the thread starts, or the loop could see the old value and end at
    // once.
    stopping = false;
    worker = std::thread([this] { WorkerLoop(); });
}

// Each pass collects the sockets under the lock, waits without it, serves the connections under it
// again, and then calls the handler without it. Other threads can therefore use the transport
// during the wait and from within a handler call.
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
                // Windows' fd_set is a counted array, so FD_SETSIZE limits how many sockets it
                // holds, not how large a socket's value may be.
                if (s != INVALID_SOCKET && set.fd_count < FD_SETSIZE) {
                    FD_SET(s, &set);
                    ++watched;
                }
            };
            watch(listenSocket, readable);
            watch(querySocket, readable);
            for (const auto& c : connections) {
                watch(c->socket, readable);
                // For a connect in progress, select on Windows reports success as writable and
                // failure in the third set, so both are watched.
                if (c->state == PeerConnection::State::Connecting) {
                    watch(c->socket, writable);
                    // Write readiness is asked for only while output is waiting. An idle socket is
                    // nearly always writable, and watching it would make select return at once on
                    // every pass.
                    watch(c->socket, failed);
                } else if (c->outSent < c->out.size()) {
                    watch(c->socket, writable);
                }
            }
        }
        // The wait also bounds how late the loop notices a stop request, a connection added by
        // another thread or a ping that has fallen due.
        timeval wait = {0, kWorkerWaitMicroseconds};
        // Windows' select refuses three empty sets, so an idle transport sleeps instead.
        if (watched == 0)
            Sleep(kWorkerWaitMicroseconds / 1000);
        else if (select(0, &readable, &writable, &failed, &wait) < 0)
            Sleep(kWorkerWaitMicroseconds / 1000);

        std::vector<PeerEvent> raised;
        std::vector<PeerConnection*> indicating;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (hosting && Now() - lastPortClaim > kPortClaimEverySeconds) {
                lastPortClaim = Now();
                ClaimSessionPort();
            }
            if (querySocket != INVALID_SOCKET && FD_ISSET(querySocket, &readable)) ServeQueries();
            if (listenSocket != INVALID_SOCKET && FD_ISSET(listenSocket, &readable))
                AcceptConnections();
            // Walks by index because a welcome frame can append connections during the loop, which
            // would invalidate iterators. The reference c stays good since the connections are
            // allocated separately.
            for (size_t i = 0; i < connections.size(); ++i) {
                PeerConnection& c = *connections[i];
                if (c.socket == INVALID_SOCKET) continue;
                ServeConnection(c, FD_ISSET(c.socket, &readable) != 0,
                                FD_ISSET(c.socket, &writable) != 0,
                                FD_ISSET(c.socket, &failed) != 0);
            }
            for (auto it = connections.begin(); it != connections.end();) {
                if ((*it)->dead) {
                    // Bury must run before the erase: it needs the connection's id, and its
                    // messages are part of the batch swapped out below. It neither adds nor
                    // removes connections, so the iterator holds.
                    Bury(**it);
                    it = connections.erase(it);
                } else {
                    if ((*it)->state == PeerConnection::State::Indicating)
                        indicating.push_back(it->get());
                    ++it;
                }
            }
            // The batch is taken out so that the handler can run unlocked. A std::mutex isn't
            // recursive, so a handler calling back into a locking method would otherwise hang.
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
            // The state is checked again because the lock was free while the handler ran, and the
            // connection may have been marked dead meanwhile.
            if (c->state == PeerConnection::State::Indicating && !c->dead) AdmitPlayer(*c, reply);
        }
        // AdmitPlayer has just queued CreatePlayer messages. Raising them here spares them another
        // select wait; raised is empty by now, so the swap leaves events empty as well.
        if (!indicating.empty()) {
            {
                std::lock_guard<std::mutex> hold(lock);
                raised.swap(events);
            }
            Dispatch(raised);
        }
    }
}

// The data pointer is set just before the call, when the payload has reached its final place. It
// holds only until the list is cleared, so a handler that needs the bytes later must copy them.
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
    // At most 16 connections are taken in a pass, so that a burst can't keep the lock from
    // everyone else. Those left waiting make the listener readable again next time.
    for (int i = 0; i < 16; ++i) {
        sockaddr_in from = {};
        int fromLength = sizeof from;
        SOCKET s = accept(listenSocket, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (s == INVALID_SOCKET) return;
        if (!SetNonBlocking(s)) {
            closesocket(s);
            continue;
        }
        auto c = std::make_unique<PeerConnection>();
        c->socket = s;
        // The caller may be a new joiner or a player already admitted elsewhere; its first frame,
        // a connect request or a hello, decides which.
        c->state = PeerConnection::State::AwaitFirst;
        c->address = AddressText(from);
        c->startedAt = Now();
        connections.push_back(std::move(c));
    }
}

// Finishes a pending connect, or else reads, handles frames, checks time limits, pings and
// flushes. It only marks a connection dead; closing and removing are left to WorkerLoop, which
// still holds references into the list.
void OwnTransport::ServeConnection(PeerConnection& c, bool readable, bool writable, bool failed) {
    const double now = Now();
    if (c.state == PeerConnection::State::Connecting) {
        if (failed) {
            c.dead = true;
        } else if (writable) {
            int error = 0;
            int length = sizeof error;
            // Writable alone doesn't prove success, so the socket's own error is read; 0 means the
            // connect went through.
            getsockopt(c.socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
            if (error != 0) {
                c.dead = true;
            } else if (c.toHost) {
                NetFieldWriter w;
                w.Bytes(kNetApplicationGuid, 16);
                w.String(localName);
                // The host passes this port on to later joiners, so it must be the number the
                // listener is really bound to.
                w.U32(BoundPort(listenSocket));
                c.state = PeerConnection::State::AwaitWelcome;
                Send(c, FrameConnectRequest, w.Out());
            } else {
                NetFieldWriter w;
                w.Bytes(kNetApplicationGuid, 16);
                w.Bytes(sessionInstance, 16);
                w.U32(localId);
                w.String(localName);
                w.U32(BoundPort(listenSocket));
                // A hello gets no answer, so this side counts the player as present at once. A
                // refusal shows up later as a closed connection, and Bury then raises
                // DestroyPlayer.
                c.state = PeerConnection::State::Ready;
                c.announced = true;
                Send(c, FrameHello, w.Out());
                Queue(NetMessageKind::CreatePlayer, c.id);
            }
        }
        if (c.state == PeerConnection::State::Connecting &&
            now - c.startedAt > OwnTransportSettings().connectMilliseconds / 1000.0) {
            c.dead = true;
        }
        // Also catches a Send above that failed straight away. Clearing toHost keeps Bury from
        // reporting the failed join again.
        if (c.dead && c.toHost) {
            inSession = false;
            events.push_back(PeerEvent{NetPeerMessage{NetMessageKind::ConnectComplete}, {}});
            c.toHost = false;
        }
        return;
    }
    if (readable) {
        // The limit is 64 reads of 16384 bytes, or 1 MiB per connection and pass, so that one busy
        // peer can't starve the others.
        for (int i = 0; i < 64 && !c.dead; ++i) {
            uint8_t buffer[16384];
            const int n = recv(c.socket, reinterpret_cast<char*>(buffer), sizeof buffer, 0);
            if (n > 0) {
                c.reader.Append(buffer, size_t(n));
                continue;
            }
            // Zero bytes means the peer closed its side, while WSAEWOULDBLOCK only means that
            // everything available has been read.
            if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) c.dead = true;
            break;
        }
        uint8_t kind;
        std::vector<uint8_t> payload;
        while (!c.dead && c.reader.Next(&kind, &payload))
            HandleFrame(c, kind, payload);
        if (c.reader.Broken()) c.dead = true;
    }
    if (c.dead) return;
    // A silent half-open connection may not hold a slot in the handshake for ever.
    const bool handshaking = c.state == PeerConnection::State::AwaitFirst ||
                             c.state == PeerConnection::State::AwaitWelcome;
    if (handshaking && now - c.startedAt > OwnTransportSettings().connectMilliseconds / 1000.0) {
        c.dead = true;
        return;
    }
    // A new ping replaces one still unanswered. Its sequence number has moved on by then, so a
    // late reply to the old one no longer matches and can't distort the round trip.
    if (c.state == PeerConnection::State::Ready && now - c.lastPingAt > kPingEverySeconds) {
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

// Each handshake frame is accepted in exactly one state, and anywhere else it ends the connection.
// Application data and ping requests that arrive outside Ready are merely ignored.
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
        case FrameAppData:
            if (c.state == State::Ready) {
                // The event takes its own copy of the payload, because the caller reuses its
                // buffer for the next frame.
                PeerEvent e{NetPeerMessage{NetMessageKind::Receive}, payload};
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
                // Adding 0.5 rounds to the nearest millisecond: 0.0236 s gives 24.1 and is stored
                // as 24.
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

// Runs under the lock, just before the connection is erased. A toHost still set means the join
// never finished, so ConnectComplete is raised. For an announced player DestroyPlayer is queued
// ahead of HostMigrate, so the handler sees the old host go before the new one is named.
void OwnTransport::Bury(PeerConnection& c) {
    CloseConnectionSocket(c.socket);
    if (c.toHost) {
        inSession = false;
        events.push_back(PeerEvent{NetPeerMessage{NetMessageKind::ConnectComplete}, {}});
    }
    if (!c.announced) return;
    Queue(NetMessageKind::DestroyPlayer, c.id);
    if (c.isHost) {
        c.isHost = false;
        MigrateHost();
    }
}

// Every remaining player sees the same table, so each picks the same new host: the lowest id.

void OwnTransport::Queue(NetMessageKind kind, NetPlayerId id) {
    PeerEvent e{NetPeerMessage{kind}, {}};
    e.message.playerId = id;
    events.push_back(std::move(e));
}

// Appends the frame and sends what the socket takes at once; the worker sends the rest when the
// socket turns writable. A failure shows only as c.dead.
void OwnTransport::Send(PeerConnection& c, uint8_t kind, const std::vector<uint8_t>& payload) {
    AppendNetFrame(c.out, kind, payload);
    Flush(c);
}

void OwnTransport::Flush(PeerConnection& c) {
    while (c.outSent < c.out.size() && c.socket != INVALID_SOCKET) {
        // Chunks of at most 1 MiB also keep the length within the int that send expects.
        const size_t chunk = std::min<size_t>(c.out.size() - c.outSent, 1u << 20);
        const int n =
            send(c.socket, reinterpret_cast<const char*>(c.out.data() + c.outSent), int(chunk), 0);
        if (n > 0) {
            c.outSent += size_t(n);
            continue;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK) c.dead = true;
        break;
    }
    // The buffer is emptied only when all of it has gone. Until then the sent bytes stay at the
    // front and outSent marks where to resume.
    if (c.outSent == c.out.size()) {
        c.out.clear();
        c.outSent = 0;
    }
}

}  // namespace owntransport
