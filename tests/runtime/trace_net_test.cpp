// A session port that another socket already holds: hosting traces the failed claim with the
// address-in-use code and the port, once however often the host tries again within a burst.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "ardelix/net.h"
#include "ardelix/shell.h"
#include "core/failure_trace.h"
#include "net/net_peer.h"
#include "net/peer_own_transport.h"

namespace {

std::mutex linesLock;
std::vector<std::string> lines;

void Collect(const char* line) {
    std::lock_guard<std::mutex> guard(linesLock);
    lines.emplace_back(line);
}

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
    ForgetTraceSites();
    SetTraceHandler(Collect);
    HostNetSession("host", "trace", 4);
    // The host keeps trying to claim its port; give it a few tries.
    for (int frame = 0; frame < 30; ++frame) {
        UpdateNetwork();
        Sleep(100);
    }
    LeaveNetSession();
    SetTraceHandler(nullptr);
    closesocket(holder);
    WSACleanup();

    std::lock_guard<std::mutex> guard(linesLock);
    std::string all;
    int inUse = 0;
    for (const std::string& line : lines) {
        all += line + "\n";
        inUse += line.find("WSAEADDRINUSE") != std::string::npos &&
                 line.find("(" + std::to_string(kNetPort) + ")") != std::string::npos;
    }
    EXPECT_EQ(inUse, 1) << all;
}

}  // namespace
