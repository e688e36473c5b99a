// A session port that another socket already holds: hosting traces the failed claim with the
// address-in-use code and the port, once however often the host tries again within a burst.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ardelix/net.h"
#include "ardelix/shell.h"
#include "core/failure_trace.h"
#include "net/net_peer.h"
#include "net/peer_own_transport.h"
#include "support/trace_capture.h"

namespace {

TEST(TraceNet, APortInUseIsTracedOnceWithThePort) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET holder = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(kNetPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << "port " << kNetPort << " is taken already";
    ASSERT_EQ(listen(holder, 1), 0);

    OwnTransportSettings().loopbackOnly = true;
    TraceCapture trace;
    HostNetSession("host", "trace", 4);
    // The host keeps trying to claim its port; give it a few tries.
    for (int frame = 0; frame < 30; ++frame) {
        UpdateNetwork();
        Sleep(100);
    }
    LeaveNetSession();
    closesocket(holder);
    WSACleanup();

    const std::string port = "(" + std::to_string(kNetPort) + ")";
    EXPECT_EQ(trace.LinesWith({"WSAEADDRINUSE", port}).size(), 1u) << trace.Text();
}

}  // namespace
