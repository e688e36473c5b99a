// A host written on the public functions (net_echo_host, limit 10) against a stranger who speaks
// the transport's frames without playing fair: forged ids and hellos, a full session, hundreds of
// silent connections, frames at and past the limits, a peer that never reads, a flood of searches.
// After every case a legitimate player joins at the first try and gets its texts echoed, and the
// host reports how much memory the case made it hold above its idle figure. All traffic stays on
// 127.0.0.1 and every loop is bounded in count and time.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ardelix/net.h"
#include "net/child_process.h"
#include "net/loopback_player.h"
#include "net/net_search_replies.h"
#include "net/peer_own_transport.h"
#include "net/raw_peer.h"
#include "net/transport_recorder.h"

namespace {

using namespace owntransport;  // the wire's frame kinds and limits

constexpr uint16_t kPort = uint16_t(kNetPort);
constexpr int32_t kSlots = 10;
// The most an attack may make the host hold above its idle figure.
constexpr size_t kMemoryBound = 64u << 20;

struct LegitVisit {
    bool joined = false;
    double joinSeconds = 0;
    bool echoed = false;
    int hostPlayers = -1;
    size_t memoryNow = 0, memoryPeak = 0;
};

double Seconds() {
    return GetTickCount() / 1000.0;
}

int32_t HostSlot() {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (std::string(NetPlayerName(slot).c_str()) == "echo host") return slot;
    }
    return -1;
}

// Sends `text` to the host and waits for the answer that begins with it.
bool Ask(int32_t slot, const std::string& text, std::string* answer) {
    SendNetTextTo(slot, text.c_str());
    const double start = Seconds();
    while (Seconds() - start < 5.0) {
        UpdateNetwork();
        for (int32_t k = 0; k < NetPlayerTextCount(slot); ++k) {
            const std::string line = NetPlayerText(slot, k).c_str();
            if (line.rfind(text, 0) == 0) {
                *answer = line;
                return true;
            }
        }
        Sleep(10);
    }
    return false;
}

// What a real player does: join once, get a text echoed, ask the host for its player count and
// memory figures, leave.
LegitVisit VisitAsPlayer(const std::string& tag) {
    static int visits = 0;
    const std::string id = tag + "#" + std::to_string(++visits);
    LegitVisit visit;
    const double start = Seconds();
    if (!JoinNetSession("legit", "127.0.0.1")) return visit;
    int32_t slot = -1;
    while (slot < 0 && Seconds() - start < 5.0) {
        UpdateNetwork();
        if (NetPlayerCount() > 0) slot = HostSlot();
        Sleep(10);
    }
    visit.joined = slot >= 0;
    visit.joinSeconds = Seconds() - start;
    std::string answer;
    if (visit.joined) {
        visit.echoed = Ask(slot, "echo " + id, &answer) && answer == "echo " + id;
        if (Ask(slot, "players " + id, &answer))
            visit.hostPlayers = std::atoi(answer.substr(answer.rfind(' ') + 1).c_str());
        if (Ask(slot, "memory " + id, &answer)) {
            std::istringstream fields(answer.substr(("memory " + id).size()));
            fields >> visit.memoryNow >> visit.memoryPeak;
        }
    }
    LeaveNetSession();
    return visit;
}

class HostileSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        UseLoopbackNetwork();
        OwnTransportSettings().connectMilliseconds = 2000;
        host = std::make_unique<ChildProcess>("net_echo_host.exe", "240");
        ASSERT_TRUE(host->Started());
        // The host answers searches once it is up.
        for (int attempt = 0; attempt < 100 && instance.empty(); ++attempt) {
            const SearchAnswers found =
                AskSessions(kPort, SearchQuery(1, kSearchDatagramSize), 1, 0, 100);
            if (found.replies > 0)
                instance.assign(found.firstReply.begin() + 24, found.firstReply.begin() + 40);
        }
        ASSERT_EQ(instance.size(), 16u);
        const LegitVisit first = VisitAsPlayer("idle");
        ASSERT_TRUE(first.joined && first.echoed);
        idleMemory = first.memoryNow;
    }
    static void TearDownTestSuite() {
        std::printf("\n%-34s %8s %14s\n", "case", "join s", "peak-idle MB");
        for (const auto& row : table)
            std::printf("%-34s %8.2f %14.1f\n", row.first.c_str(), row.second.joinSeconds,
                        (double(row.second.memoryPeak) - double(idleMemory)) / (1 << 20));
        std::printf("idle %.1f MB\n", double(idleMemory) / (1 << 20));
        WSACleanup();
        host.reset();
    }

    // After each case: a real player is served at once, the host counts it right, and the case
    // kept the host's memory within the bound.
    static void ExpectPlayersServed(const std::string& name, int residents = 0) {
        const LegitVisit visit = VisitAsPlayer(name);
        table.emplace_back(name, visit);
        EXPECT_TRUE(visit.joined) << name;
        EXPECT_TRUE(visit.echoed) << name;
        EXPECT_LT(visit.joinSeconds, 3.0) << name;
        EXPECT_EQ(visit.hostPlayers, 1 + residents) << name;
        EXPECT_GT(visit.memoryPeak, 0u) << name;
        EXPECT_LT(visit.memoryPeak, idleMemory + kMemoryBound) << name;
    }

    static std::unique_ptr<ChildProcess> host;
    static Bytes instance;
    static size_t idleMemory;
    static std::vector<std::pair<std::string, LegitVisit>> table;
};

std::unique_ptr<ChildProcess> HostileSuite::host;
Bytes HostileSuite::instance;
size_t HostileSuite::idleMemory = 0;
std::vector<std::pair<std::string, LegitVisit>> HostileSuite::table;

// Hellos to the host name ids of their own choosing (the top of the range, 0, the host's, the next
// one it would give, a resident's): the host admits nobody by hello, so each is hung up on, and
// the connect requests after them get fresh ids in order.
TEST_F(HostileSuite, ForgedHellosTakeNoIdAndNoPlayer) {
    RawPeer resident(kPort);
    RawWelcomeFields residentWelcome;
    ASSERT_TRUE(resident.RequestToJoin("resident", &residentWelcome));
    ASSERT_EQ(residentWelcome.result, 0u);
    const NetPlayerId forged[] = {0xFFFFFFFFu,
                                  0,
                                  1,
                                  residentWelcome.yourId,
                                  residentWelcome.yourId + 1,
                                  residentWelcome.yourId - 1};
    for (NetPlayerId id : forged) {
        SCOPED_TRACE(id);
        RawPeer forger(kPort);
        ASSERT_TRUE(forger.Connected());
        AdmissionToken guess = {};
        ASSERT_TRUE(forger.SendFrame(FrameHello, HelloPayload(instance.data(), id, guess, "x")));
        EXPECT_TRUE(forger.ClosedWithin(1000));
    }
    NetPlayerId previous = residentWelcome.yourId;
    for (int i = 0; i < 3; ++i) {
        RawPeer prober(kPort);
        RawWelcomeFields welcome;
        ASSERT_TRUE(prober.RequestToJoin("probe", &welcome));
        EXPECT_EQ(welcome.result, 0u);
        EXPECT_GT(welcome.yourId, previous);  // never 0, 1, a resident's or a wrapped id
        previous = welcome.yourId;
    }
    ExpectPlayersServed("forged hellos to the host", 1);
    // The resident was never displaced: the host still talks to it.
    uint8_t kind = 0;
    Bytes payload;
    RawPeer::Read read = RawPeer::Read::Frame;
    for (int i = 0; i < 50 && read == RawPeer::Read::Frame && kind != FramePingRequest; ++i)
        read = resident.NextFrame(&kind, &payload, 3000);
    EXPECT_EQ(read, RawPeer::Read::Frame);
    EXPECT_EQ(kind, FramePingRequest);
}

// Between players the hello must show the token the host announced for that id: a library player
// sitting in the session turns away hellos with no token, a wrong token, an id the host never
// announced, and believes only the right one.
TEST_F(HostileSuite, HellosBetweenPlayersNeedTheAnnouncedToken) {
    Recorder residentLog;
    std::unique_ptr<NetPeer> resident = CreateOwnTransport();
    ASSERT_TRUE(resident->Initialize(&residentLog));
    ASSERT_TRUE(resident->SetPeerInfo("resident"));
    ASSERT_TRUE(resident->Connect(kPort, "127.0.0.1"));
    Seen complete;
    ASSERT_TRUE(residentLog.WaitFor(NetMessageKind::ConnectComplete, &complete));
    ASSERT_TRUE(complete.result);

    // The stranger joins properly once, to learn where the resident listens and get a token.
    RawPeer joiner(kPort);
    RawWelcomeFields welcome;
    ASSERT_TRUE(joiner.RequestToJoin("stranger", &welcome));
    ASSERT_EQ(welcome.result, 0u);
    ASSERT_EQ(welcome.others.size(), 1u);
    const RawListedPlayer& listed = welcome.others[0];
    EXPECT_EQ(listed.name, "resident");
    AdmissionToken wrong = welcome.token;
    wrong[3] ^= 0x40;
    struct Case {
        const char* what;
        NetPlayerId id;
        AdmissionToken token;
        bool believed;
    };
    const Case cases[] = {
        {"no token", welcome.yourId, AdmissionToken{}, false},
        {"wrong token", welcome.yourId, wrong, false},
        {"id never announced", welcome.highestAssigned + 5, welcome.token, false},
        {"another player's id", listed.id, welcome.token, false},
        {"the announced id and token", welcome.yourId, welcome.token, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int created = residentLog.Count(NetMessageKind::CreatePlayer, c.id);
        RawPeer hello(uint16_t(listed.port));
        ASSERT_TRUE(hello.Connected());
        ASSERT_TRUE(
            hello.SendFrame(FrameHello, HelloPayload(welcome.instance, c.id, c.token, "s")));
        // An unproven hello is closed at once, or when the handshake time runs out.
        EXPECT_EQ(hello.ClosedWithin(3500), !c.believed);
        EXPECT_EQ(residentLog.Count(NetMessageKind::CreatePlayer, c.id), created + c.believed);
    }
    ExpectPlayersServed("hellos between players", 2);
    resident->Close();
}

// A session of 10 holds the host and 9 others, however they try to get in.
TEST_F(HostileSuite, EveryAdmissionCountsAgainstTheLimit) {
    std::vector<std::unique_ptr<RawPeer>> seated;
    for (int i = 0; i < 9; ++i) {
        seated.push_back(std::make_unique<RawPeer>(kPort));
        RawWelcomeFields welcome;
        ASSERT_TRUE(seated.back()->RequestToJoin("seat" + std::to_string(i), &welcome));
        ASSERT_EQ(welcome.result, 0u) << i;
    }
    for (NetPlayerId id = 100; id < 112; ++id) {
        RawPeer forger(kPort);
        ASSERT_TRUE(forger.SendFrame(FrameHello, HelloPayload(instance.data(), id, {}, "extra")));
        EXPECT_TRUE(forger.ClosedWithin(1000)) << id;
    }
    RawPeer late(kPort);
    RawWelcomeFields welcome;
    ASSERT_TRUE(late.RequestToJoin("late", &welcome));
    EXPECT_EQ(welcome.result, 2u);  // full
    seated.clear();
    Sleep(300);  // the host notices the seats emptied
    ExpectPlayersServed("full session");
}

// Hundreds of connections that never speak do not lock real joiners out.
TEST_F(HostileSuite, SilentConnectionsDoNotLockTheHost) {
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < 300; ++i) {
        silent.push_back(std::make_unique<RawPeer>(kPort));
        EXPECT_TRUE(silent.back()->Connected()) << i;
    }
    ExpectPlayersServed("300 silent connections");
}

// Before admission only handshake-sized frames: a larger announced length is hung up on at once,
// not held for the handshake time; the largest real handshake still gets in.
TEST_F(HostileSuite, FramesBeforeAdmissionAreHandshakeSized) {
    for (uint32_t length : {kNetMaxHandshakeFrameSize + 1, 16u << 20}) {
        std::vector<std::unique_ptr<RawPeer>> announcers;
        for (int i = 0; i < 8; ++i) {
            announcers.push_back(std::make_unique<RawPeer>(kPort));
            Bytes head = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                          uint8_t(length >> 24), FrameConnectRequest};
            head.resize(std::min<size_t>(length, 256u << 10), 'a');
            announcers.back()->SendBytes(head);
        }
        const double start = Seconds();
        for (auto& a : announcers)
            EXPECT_TRUE(a->ClosedWithin(1500)) << length;
        EXPECT_LT(Seconds() - start, 1.5);
    }
    RawPeer longest(kPort);
    RawWelcomeFields welcome;
    ASSERT_TRUE(longest.RequestToJoin(std::string(256, 'n'), &welcome));
    EXPECT_EQ(welcome.result, 0u);
    longest.Close();
    ExpectPlayersServed("frames before admission");
}

// After admission a frame may be large, up to the stream's limit, never past it.
TEST_F(HostileSuite, FramesAfterAdmissionStopAtTheLimit) {
    RawPeer player(kPort);
    RawWelcomeFields welcome;
    ASSERT_TRUE(player.RequestToJoin("big", &welcome));
    ASSERT_EQ(welcome.result, 0u);
    const uint32_t length = kNetMaxFrameSize + 1;
    ASSERT_TRUE(player.SendBytes({uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                  uint8_t(length >> 24), FrameAppData}));
    EXPECT_TRUE(player.ClosedWithin(2000));
    ExpectPlayersServed("frames after admission");
}

// A player that sends and never reads: oversized pings are hung up on at once, and a flood of
// proper pings fills its queue, which the host caps and then drops the player for.
TEST_F(HostileSuite, APeerThatNeverReadsIsCappedThenDropped) {
    {
        RawPeer pinger(kPort);
        RawWelcomeFields welcome;
        ASSERT_TRUE(pinger.RequestToJoin("pinger", &welcome));
        ASSERT_TRUE(pinger.SendFrame(FramePingRequest, Bytes(64 << 10, 1)));
        EXPECT_TRUE(pinger.ClosedWithin(2000));
    }
    RawPeer flooder(kPort);
    RawWelcomeFields welcome;
    ASSERT_TRUE(flooder.RequestToJoin("flooder", &welcome));
    // 4-byte pings, each answered with a 9-byte reply that is never read.
    Bytes burst;
    for (int i = 0; i < 100000; ++i)
        AppendNetFrame(burst, FramePingRequest, {1, 2, 3, 4});
    const double start = Seconds();
    size_t sentMegabytes = 0;
    bool dropped = false;
    // It keeps sending and never reads (reading would drain the queue and make it a fair peer),
    // until the host hangs up and a send fails; bounded in rounds and in time.
    for (int round = 0; round < 100000 && !dropped && Seconds() - start < 30.0; ++round) {
        dropped = !flooder.SendBytes(burst);
        if (!dropped) sentMegabytes = size_t(round + 1) * burst.size() >> 20;
    }
    EXPECT_TRUE(dropped) << sentMegabytes << " MB sent";
    std::printf("flood: %zu MB of pings sent before the host dropped the peer\n", sentMegabytes);
    ExpectPlayersServed("a peer that never reads");
}

// Searches: a short query gets nothing, a full-size one a reply no larger than itself, and a flood
// from one address a handful of replies a second.
TEST_F(HostileSuite, SearchRepliesDoNotAmplify) {
    const SearchAnswers shortQuery = AskSessions(kPort, SearchQuery(7, 24), 3, 0, 500);
    EXPECT_EQ(shortQuery.replies, 0u);
    const SearchAnswers flood =
        AskSessions(kPort, SearchQuery(8, kSearchDatagramSize), 1000, 2000, 500);
    std::printf("search flood: %zu queries (%zu bytes) -> %zu replies (%zu bytes), largest %zu\n",
                flood.sent, flood.sentBytes, flood.replies, flood.replyBytes, flood.largestReply);
    EXPECT_EQ(flood.sent, 1000u);
    EXPECT_GT(flood.replies, 0u);
    EXPECT_LE(flood.largestReply, kSearchDatagramSize);
    EXPECT_LE(flood.replyBytes, flood.sentBytes);
    // A burst, then a few a second while the flood lasted.
    EXPECT_LE(double(flood.replies),
              kRepliesPerSourceBurst + kRepliesPerSourceEachSecond * flood.seconds + 1);
    ExpectPlayersServed("search flood");
}

}  // namespace
