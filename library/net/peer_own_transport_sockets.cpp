// Socket helpers of the own transport: non-blocking sockets bound to the listening address and
// connects, the graceful close of a connection, addresses as text, a steady clock for time-outs
// and pings, and the system's random source for secrets.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <bcrypt.h>

#include "net/peer_own_transport_state.h"

#include <chrono>

namespace owntransport {

// Returns seconds from an arbitrary starting point, so only differences between two calls mean
// anything, and setting the system clock does not disturb them. EnumHosts adds 1500 / 1000.0, that
// is 1.5, to get its end time.
double Now() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

bool FillRandom(uint8_t* out, size_t size) {
    // The null algorithm handle is valid only together with the system-preferred flag.
    return BCRYPT_SUCCESS(
        BCryptGenRandom(nullptr, out, ULONG(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

std::string AddressText(const sockaddr_in& address) {
    // Zeroed so that a failed conversion yields an empty string. The port is not part of the text.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, const_cast<in_addr*>(&address.sin_addr), text, sizeof text);
    return text;
}

bool SetNonBlocking(SOCKET s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}

// Takes the socket by reference and resets it, so closing the same variable twice is harmless.
void CloseSocket(SOCKET& s) {
    if (s != INVALID_SOCKET) closesocket(s);
    s = INVALID_SOCKET;
}

void CloseConnectionSocket(SOCKET& s) {
    if (s == INVALID_SOCKET) return;
    // Ends the sending side first, then reads away what has already arrived: closing with unread
    // data can reset the connection and lose bytes the other side has yet to read. The loop stops
    // after 64 reads of up to 4096 bytes, 256 KiB in all, so a peer that keeps sending cannot hold
    // up the close.
    shutdown(s, SD_SEND);
    char sink[4096];
    for (int i = 0; i < 64 && recv(s, sink, sizeof sink, 0) > 0; ++i) {}
    CloseSocket(s);
}

// Reads the thread's last Winsock error, so call it before CloseSocket or any other socket call
// can overwrite that.
void TraceSocketFailure(const char* call, const char* function, const std::string& subject) {
    TraceFailedCall(call, ResultFromWin32(uint32_t(WSAGetLastError())), function, subject);
}

SOCKET StartConnect(const sockaddr_in& target, const char* function) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        TraceSocketFailure("socket", function, AddressText(target));
        return s;
    }
    // WSAEWOULDBLOCK means the connect is under way, so the returned socket may not be connected
    // yet. On real failure CloseSocket turns s into INVALID_SOCKET, which is what the caller gets.
    if (!SetNonBlocking(s) ||
        (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0 &&
         WSAGetLastError() != WSAEWOULDBLOCK)) {
        TraceSocketFailure("connect", function, AddressText(target));
        CloseSocket(s);
    }
    return s;
}

in_addr ListenAddress() {
    in_addr address;
    address.s_addr = htonl(OwnTransportSettings().loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    return address;
}

// Port 0 lets the system pick a free port, as Connect does for a joiner's listener. A null
// function suppresses the trace, for callers that expect failure.
SOCKET OpenBound(int type, uint16_t port, const char* function) {
    const std::string subject = std::to_string(port);
    const bool stream = type == SOCK_STREAM;
    SOCKET s = socket(AF_INET, type, type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        if (function) TraceSocketFailure(stream ? "socket(TCP)" : "socket(UDP)", function, subject);
        return s;
    }
    BOOL exclusive = TRUE;  // no other program may take the port over while we hold it
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr = ListenAddress();
    address.sin_port = htons(port);
    const char* failed = nullptr;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        failed = stream ? "bind(TCP)" : "bind(UDP)";
    else if (stream && listen(s, SOMAXCONN) != 0)
        failed = "listen";
    else if (!SetNonBlocking(s))
        failed = "ioctlsocket(FIONBIO)";
    if (failed) {
        if (function) TraceSocketFailure(failed, function, subject);
        CloseSocket(s);
    }
    return s;
}

// Gives the port actually held, even when 0 was requested, and 0 if the socket is invalid or
// unbound.
uint16_t BoundPort(SOCKET s) {
    sockaddr_in address = {};
    int length = sizeof address;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

}  // namespace owntransport
