// The own transport on its own, two or more instances in this process on 127.0.0.1: the messages
// a join produces on both sides, sends both ways, round-trip times, a dropped player and the host
// role passing on, and what it does with strangers: other applications' searches and connect
// requests, a full session, and a stream that breaks the frame format.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/net_frames.h"
#include "net/peer_own_transport.h"
#include "net/transport_recorder.h"
#include "support/trace_capture.h"

namespace {

constexpr uint32_t kTestPort = 27011;  // not the session port, so the loopback suite may run too

class OwnTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        OwnTransportSettings().loopbackOnly = true;
        OwnTransportSettings().searchMilliseconds = 400;
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    void TearDown() override { WSACleanup(); }

    static std::unique_ptr<NetPeer> Start(Recorder& recorder, const std::string& name) {
        std::unique_ptr<NetPeer> peer = CreateOwnTransport();
        EXPECT_TRUE(peer->Initialize(&recorder));
        EXPECT_TRUE(peer->SetPeerInfo(name));
        return peer;
    }
};

// A raw TCP client on the host's port, for speaking to it outside the protocol.
class RawClient {
public:
    RawClient() {
        s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(kTestPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        DWORD timeout = 5000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                   sizeof timeout);
    }
    ~RawClient() { closesocket(s); }
    bool Send(const std::vector<uint8_t>& bytes) {
        return send(s, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 0) ==
               int(bytes.size());
    }
    // Reads until the host closes the connection; false if it stays open for 5 s.
    bool ReadUntilClosed(std::vector<uint8_t>* received) {
        for (int i = 0; i < 1000; ++i) {
            char buffer[1024];
            const int n = recv(s, buffer, sizeof buffer, 0);
            if (n > 0) {
                received->insert(received->end(), buffer, buffer + n);
                continue;
            }
            return n == 0 || WSAGetLastError() != WSAETIMEDOUT;
        }
        return false;
    }
    bool connected = false;

private:
    SOCKET s;
};

TEST_F(OwnTransportTest, JoinExchangeRoundTripAndHostLeaving) {
    Recorder hostLog("HostReply"), joinLog;
    auto host = Start(hostLog, "H");
    auto joiner = Start(joinLog, "J");
    ASSERT_TRUE(host->Host(kTestPort, "session", 0));
    EXPECT_FALSE(host->Host(kTestPort, "again", 0));  // one session per peer
    Seen local;
    ASSERT_TRUE(hostLog.WaitFor(NetMessageKind::CreatePlayer, &local));
    NetPlayerDetails details;
    ASSERT_TRUE(host->GetPeerInfo(local.id, &details));
    EXPECT_EQ(details.flags, kNetPlayerLocal | kNetPlayerHost);
    EXPECT_EQ(details.name, "H");

    ASSERT_TRUE(joiner->Connect(kTestPort, "127.0.0.1"));
    Seen complete;
    ASSERT_TRUE(joinLog.WaitFor(NetMessageKind::ConnectComplete, &complete));
    EXPECT_TRUE(complete.result);
    EXPECT_EQ(complete.text, "HostReply");
    EXPECT_EQ(joinLog.Count(NetMessageKind::CreatePlayer), 2);  // itself and the host

    // The host sees the joiner as a plain player with its name and address.
    Seen joined;
    ASSERT_TRUE(hostLog.WaitFor(NetMessageKind::CreatePlayer, &joined, local.id + 1));
    ASSERT_TRUE(host->GetPeerInfo(joined.id, &details));
    EXPECT_EQ(details.name, "J");
    EXPECT_EQ(details.flags, 0u);
    std::string address;
    ASSERT_TRUE(host->GetPeerHostName(joined.id, &address));
    EXPECT_EQ(address, "127.0.0.1");
    // ... and the joiner sees the host flagged as host.
    ASSERT_TRUE(joiner->GetPeerInfo(local.id, &details));
    EXPECT_EQ(details.flags, kNetPlayerHost);
    EXPECT_EQ(details.name, "H");

    const std::vector<uint8_t> toJoiner = {1, 2, 3}, toHost(100000, 7);
    ASSERT_TRUE(host->SendTo(joined.id, toJoiner.data(), 3, kNetSendNoComplete));
    ASSERT_TRUE(joiner->SendTo(local.id, toHost.data(), uint32_t(toHost.size()), 0));
    EXPECT_FALSE(joiner->SendTo(999, toHost.data(), 1, 0));
    Seen received;
    ASSERT_TRUE(joinLog.WaitFor(NetMessageKind::Receive, &received));
    EXPECT_EQ(received.id, local.id);
    EXPECT_EQ(received.bytes, toJoiner);
    ASSERT_TRUE(hostLog.WaitFor(NetMessageKind::Receive, &received));
    EXPECT_EQ(received.id, joined.id);
    EXPECT_EQ(received.bytes, toHost);

    uint32_t milliseconds = 0;
    bool measured = false;
    for (int i = 0; i < 300 && !measured; ++i, Sleep(10))
        measured = joiner->GetRoundTripMilliseconds(local.id, &milliseconds);
    ASSERT_TRUE(measured);
    EXPECT_LT(milliseconds, 1000u);
    EXPECT_FALSE(joiner->GetRoundTripMilliseconds(12345, &milliseconds));

    // The host drops the joiner: both sides see the player go, and the joiner, alone, hosts.
    ASSERT_TRUE(host->DestroyPeer(joined.id));
    EXPECT_TRUE(hostLog.WaitFor(NetMessageKind::DestroyPlayer, nullptr, joined.id));
    EXPECT_TRUE(joinLog.WaitFor(NetMessageKind::DestroyPlayer, nullptr, local.id));
    Seen migrated;
    ASSERT_TRUE(joinLog.WaitFor(NetMessageKind::HostMigrate, &migrated));
    EXPECT_EQ(migrated.id, joined.id);
    ASSERT_TRUE(joiner->GetPeerInfo(joined.id, &details));
    EXPECT_EQ(details.flags, kNetPlayerLocal | kNetPlayerHost);

    // Once the old host has closed, the new one takes the session port: a newcomer joins there.
    host->Close();
    bool joinedNewHost = false;
    for (int attempt = 0; attempt < 10 && !joinedNewHost; ++attempt) {
        Recorder attemptLog;
        auto newcomer = Start(attemptLog, "L");
        ASSERT_TRUE(newcomer->Connect(kTestPort, "127.0.0.1"));
        joinedNewHost =
            attemptLog.WaitFor(NetMessageKind::ConnectComplete, &complete) && complete.result;
        if (joinedNewHost) {
            EXPECT_TRUE(joinLog.WaitFor(NetMessageKind::CreatePlayer, nullptr, joined.id + 1));
        }
        newcomer->Close();
        if (!joinedNewHost) Sleep(300);
    }
    EXPECT_TRUE(joinedNewHost);
    joiner->Close();
}

TEST_F(OwnTransportTest, SearchFindsOnlyThisApplicationsSessions) {
    Recorder hostLog, searchLog;
    auto searcher = Start(searchLog, "S");
    ASSERT_TRUE(searcher->EnumHosts(kTestPort));
    EXPECT_EQ(searchLog.Count(NetMessageKind::EnumHostsResponse), 0);

    auto host = Start(hostLog, "H");
    ASSERT_TRUE(host->Host(kTestPort, "findable", 0));
    ASSERT_TRUE(searcher->EnumHosts(kTestPort));
    Seen found;
    ASSERT_TRUE(searchLog.WaitFor(NetMessageKind::EnumHostsResponse, &found, 0, 0));
    EXPECT_EQ(found.text, "127.0.0.1");

    // A query with another application's identity gets no answer.
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(kTestPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<uint8_t> query = {'A', 'D', 'X', 'Q'};
    query.resize(4 + 16 + 4, 0x5A);
    sendto(s, reinterpret_cast<const char*>(query.data()), int(query.size()), 0,
           reinterpret_cast<sockaddr*>(&to), sizeof to);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval wait = {0, 500000};
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &wait), 0);
    closesocket(s);
    host->Close();
}

TEST_F(OwnTransportTest, StrangersAndLatecomersAreTurnedAway) {
    Recorder hostLog("H"), firstLog, lateLog;
    auto host = Start(hostLog, "H");
    ASSERT_TRUE(host->Host(kTestPort, "two seats", 2));
    auto first = Start(firstLog, "first");
    ASSERT_TRUE(first->Connect(kTestPort, "127.0.0.1"));
    Seen complete;
    ASSERT_TRUE(firstLog.WaitFor(NetMessageKind::ConnectComplete, &complete));
    EXPECT_TRUE(complete.result);

    auto late = Start(lateLog, "late");
    ASSERT_TRUE(late->Connect(kTestPort, "127.0.0.1"));
    ASSERT_TRUE(lateLog.WaitFor(NetMessageKind::ConnectComplete, &complete));
    EXPECT_FALSE(complete.result);  // the session is full
    EXPECT_EQ(lateLog.Count(NetMessageKind::CreatePlayer), 0);

    {
        // A frame longer than any the protocol allows: the host hangs up.
        RawClient raw;
        ASSERT_TRUE(raw.connected);
        ASSERT_TRUE(raw.Send({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}));
        std::vector<uint8_t> answer;
        EXPECT_TRUE(raw.ReadUntilClosed(&answer));
        EXPECT_TRUE(answer.empty());
    }
    {
        // Another application's connect request: refused with a one-field welcome, then closed.
        RawClient raw;
        ASSERT_TRUE(raw.connected);
        NetFieldWriter request;
        const uint8_t otherApplication[16] = {9, 9, 9};
        request.Bytes(otherApplication, 16);
        request.String("intruder");
        request.U32(1);
        std::vector<uint8_t> stream;
        AppendNetFrame(stream, 1, request.Out());
        ASSERT_TRUE(raw.Send(stream));
        std::vector<uint8_t> answer;
        EXPECT_TRUE(raw.ReadUntilClosed(&answer));
        NetFrameReader frames;
        frames.Append(answer.data(), answer.size());
        uint8_t kind = 0;
        std::vector<uint8_t> payload;
        ASSERT_TRUE(frames.Next(&kind, &payload));
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(payload, (std::vector<uint8_t>{1, 0, 0, 0}));
    }
    {
        // Data before any handshake is not a player's.
        RawClient raw;
        ASSERT_TRUE(raw.connected);
        std::vector<uint8_t> stream;
        AppendNetFrame(stream, 4, {1, 2, 3});
        ASSERT_TRUE(raw.Send(stream));
        Sleep(200);
    }
    // Only the host itself and the first joiner ever became players; no batch came from strangers.
    EXPECT_EQ(hostLog.Count(NetMessageKind::CreatePlayer), 2);
    EXPECT_EQ(hostLog.Count(NetMessageKind::Receive), 0);
    EXPECT_EQ(hostLog.Count(NetMessageKind::DestroyPlayer), 0);
    first->Close();
    late->Close();
    host->Close();
}

bool Traced(const TraceCapture& trace, const std::string& a, const std::string& b,
            const std::string& c) {
    return !trace.LinesWith({a, b, c}).empty();
}

// A port another program holds, a host that is not there and a full session each leave a line
// naming the call, the result and what the program asked for.
TEST_F(OwnTransportTest, FailuresLeaveTraceLines) {
    TraceCapture trace;  // from forgotten sites: the suite's earlier tests met these failures
    SOCKET holder = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL exclusive = TRUE;
    setsockopt(holder, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(kTestPort));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    Recorder hostLog, joinLog;
    auto host = Start(hostLog, "H");
    EXPECT_FALSE(host->Host(kTestPort, "taken", 0));
    EXPECT_TRUE(Traced(trace, "bind(TCP) failed WSAEADDRINUSE", "in HostNetSession(",
                       std::to_string(kTestPort) + ")"));
    closesocket(holder);

    // Nobody listens there any more: the join's connect is refused.
    auto joiner = Start(joinLog, "J");
    ASSERT_TRUE(joiner->Connect(kTestPort, "127.0.0.1"));
    Seen complete;
    ASSERT_TRUE(joinLog.WaitFor(NetMessageKind::ConnectComplete, &complete));
    EXPECT_FALSE(complete.result);
    EXPECT_TRUE(Traced(trace, "connect failed WSAECONNREFUSED", "in JoinNetSession(", "127.0.0.1"));
    EXPECT_FALSE(joiner->Connect(kTestPort, ""));
    EXPECT_TRUE(Traced(trace, "getaddrinfo failed", "in JoinNetSession(", ""));

    // A full session.
    Recorder fullLog, lateLog("");
    auto fullHost = Start(fullLog, "H");
    ASSERT_TRUE(fullHost->Host(kTestPort, "one seat", 1));
    auto late = Start(lateLog, "late");
    ASSERT_TRUE(late->Connect(kTestPort, "127.0.0.1"));
    ASSERT_TRUE(lateLog.WaitFor(NetMessageKind::ConnectComplete, &complete));
    EXPECT_FALSE(complete.result);
    EXPECT_TRUE(Traced(trace, "ardelix: the session is full", "in JoinNetSession(", "127.0.0.1"))
        << trace.Text();
    late->Close();
    fullHost->Close();
    joiner->Close();
    host->Close();
}

}  // namespace
