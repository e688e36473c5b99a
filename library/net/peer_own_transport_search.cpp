// Finding sessions: a searcher sends a UDP query (application identity and a nonce, padded to the
// size of the largest reply) to the session port, by broadcast or, in loopback-only runs, to
// 127.0.0.1; a host's worker answers full-size queries of its own application with the session's
// instance, name and TCP port, never with more bytes than it was asked with and only a few times a
// second to any one address, since the source of a datagram may be forged.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "net/peer_own_transport_state.h"

#include <cstring>

namespace owntransport {

bool OwnTransport::EnumHosts(uint32_t port) {
    const OwnTransportOptions options = OwnTransportSettings();
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        TraceSocketFailure("socket(UDP)", "FindNetSessions", std::to_string(port));
        return false;
    }
    if (!options.loopbackOnly) {
        BOOL on = TRUE;
        setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    }
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port));
    target.sin_addr.s_addr = htonl(options.loopbackOnly ? INADDR_LOOPBACK : INADDR_BROADCAST);

    uint32_t nonce = 0;
    FillRandom(reinterpret_cast<uint8_t*>(&nonce), sizeof nonce);
    NetFieldWriter query;
    query.Bytes(kQueryMagic, 4);
    query.Bytes(kNetApplicationGuid, kNetGuidSize);
    query.U32(nonce);
    query.Out().resize(kSearchDatagramSize, 0);

    // Three queries spread over the first part of the wait, in case a datagram is lost.
    const double start = Now();
    const double end = start + options.searchMilliseconds / 1000.0;
    int sent = 0;
    std::vector<NetPeerMessage> seen;
    for (int round = 0; round < 1000 && Now() < end; ++round) {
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
        uint8_t magic[4], application[kNetGuidSize];
        uint32_t replyNonce = 0, tcpPort = 0;
        NetPeerMessage message{NetMessageKind::EnumHostsResponse};
        if (!reply.Bytes(magic, 4) || std::memcmp(magic, kReplyMagic, 4) != 0 ||
            !reply.Bytes(application, kNetGuidSize) ||
            std::memcmp(application, kNetApplicationGuid, kNetGuidSize) != 0 ||
            !reply.U32(&replyNonce) || replyNonce != nonce ||
            !reply.Bytes(message.sessionInstance, kNetGuidSize) ||
            !reply.String(&message.sessionName, kMaxNameLength) || !reply.U32(&tcpPort)) {
            continue;
        }
        message.hostName = AddressText(from);
        handler->HandleNetMessage(message);
    }
    closesocket(s);
    return true;
}

void OwnTransport::ServeQueries() {
    for (int i = 0; i < kMaxDatagramsPerWait && querySocket != INVALID_SOCKET; ++i) {
        uint8_t buffer[kSearchDatagramSize + 1];
        sockaddr_in from = {};
        int fromLength = sizeof from;
        const int n = recvfrom(querySocket, reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0 && WSAGetLastError() == WSAEMSGSIZE) continue;  // too long: not a query
        if (n <= 0) return;
        NetFieldReader query(buffer, size_t(n));
        uint8_t magic[4], application[kNetGuidSize];
        uint32_t nonce = 0;
        if (size_t(n) != kSearchDatagramSize || !query.Bytes(magic, 4) ||
            std::memcmp(magic, kQueryMagic, 4) != 0 || !query.Bytes(application, kNetGuidSize) ||
            std::memcmp(application, kNetApplicationGuid, kNetGuidSize) != 0 ||
            !query.U32(&nonce)) {
            continue;  // not ours: other applications never learn of the session
        }
        NetFieldWriter reply;
        reply.Bytes(kReplyMagic, 4);
        reply.Bytes(kNetApplicationGuid, kNetGuidSize);
        reply.U32(nonce);
        reply.Bytes(sessionInstance, kNetGuidSize);
        const size_t fixedSize = reply.Out().size() + 4 + 4;  // name length, TCP port
        reply.String(sessionName.substr(0, kSearchDatagramSize - fixedSize));
        reply.U32(BoundPort(listenSocket));
        if (!searchReplies.Allow(ntohl(from.sin_addr.s_addr), Now())) continue;
        sendto(querySocket, reinterpret_cast<const char*>(reply.Out().data()),
               int(reply.Out().size()), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

}  // namespace owntransport
