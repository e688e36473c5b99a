// Sessions between processes on this machine, over the transport that runs here (the own one,
// as Wine's DirectPlay 8 cannot host): this test hosts or joins, net_partner plays the other side.
// Both must see each other's names, addresses, texts, vectors, blocks and data, then see the other
// leave. All traffic goes to 127.0.0.1.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ardelix/net.h"
#include "net/child_process.h"
#include "net/loopback_player.h"

namespace {

// net_partner plays the other side.
class Partner : public ChildProcess {
public:
    explicit Partner(const std::string& arguments) : ChildProcess("net_partner.exe", arguments) {}
};

class NetLoopback : public ::testing::Test {
protected:
    void SetUp() override { UseLoopbackNetwork(); }
    void TearDown() override { LeaveNetSession(); }
};

TEST_F(NetLoopback, HostSeesTheJoinerAndTheJoinerLeaving) {
    ASSERT_TRUE(HostNetSession("Hosty", "loopback table", 8));
    EXPECT_EQ(NetPort(), 2701);
    Partner joiner("join Joiner Hosty");
    ASSERT_TRUE(joiner.Started());
    LoopbackPlayer host("Hosty", {"Joiner"});
    EXPECT_TRUE(host.PlayUntilAllSeen(40.0)) << host.Missing();
    EXPECT_TRUE(host.PlayUntilAlone(20.0)) << "the joiner never left";
    EXPECT_EQ(joiner.ExitCode(20000), 0);
}

TEST_F(NetLoopback, JoinerFindsTheSessionOnceAndSeesTheHostLeave) {
    Partner hostProcess("host Hosty Joiner");
    ASSERT_TRUE(hostProcess.Started());
    int32_t found = 0;
    for (int attempt = 0; attempt < 20 && found == 0; ++attempt)
        found = FindNetSessions();
    ASSERT_EQ(found, 1);
    EXPECT_STREQ(FoundSessionHost(0).c_str(), "127.0.0.1");
    EXPECT_EQ(FindNetSessions(), 1);  // a second search lists it once again
    ASSERT_TRUE(JoinNetSession("Joiner", FoundSessionHost(0)));
    LoopbackPlayer joiner("Joiner", {"Hosty"});
    EXPECT_TRUE(joiner.PlayUntilAllSeen(40.0)) << joiner.Missing();
    EXPECT_TRUE(joiner.PlayUntilAlone(20.0)) << "the host never left";
    EXPECT_EQ(hostProcess.ExitCode(20000), 0);
}

// Two joiners: each connects to the other directly as well as to the host.
TEST_F(NetLoopback, ThreePlayersAllSeeEachOther) {
    ASSERT_TRUE(HostNetSession("Hosty", "loopback table", 8));
    Partner bob("join Bob Hosty,Carol");
    Partner carol("join Carol Hosty,Bob");
    ASSERT_TRUE(bob.Started() && carol.Started());
    LoopbackPlayer host("Hosty", {"Bob", "Carol"});
    EXPECT_TRUE(host.PlayUntilAllSeen(40.0)) << host.Missing();
    EXPECT_TRUE(host.PlayUntilAlone(20.0));
    EXPECT_EQ(bob.ExitCode(20000), 0);
    EXPECT_EQ(carol.ExitCode(20000), 0);
}

TEST_F(NetLoopback, JoiningWhereNobodyHostsLeavesTheTableEmpty) {
    EXPECT_FALSE(JoinNetSession("Lonely", ""));
    EXPECT_EQ(FindNetSessions(), 0);
    // Accepted (the connection is made in the background), then refused by the loopback address.
    EXPECT_TRUE(JoinNetSession("Lonely", "127.0.0.1"));
    for (int frame = 0; frame < 100; ++frame) {
        UpdateNetwork();
        Sleep(10);
    }
    EXPECT_EQ(NetPlayerCount(), 0);
    LeaveNetSession();
    // The module starts again cleanly afterwards.
    EXPECT_TRUE(HostNetSession("Again", "loopback table", 2));
}

}  // namespace
