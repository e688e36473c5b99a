// The network module over a recording peer and a clock the test moves: the player table, received
// values and their empty defaults, ping cycles and send-interval adaptation, state sends, player
// time-outs, text expiry, the found-session list and leaving. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ardelix/net.h"
#include "net/fake_net_peer.h"
#include "net/net_batch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the four bytes out, so the offset need not be aligned for a 32-bit read. The caller must
// make sure that at + 4 stays within b.
uint32_t U32(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// Each test starts as the host of a four-player session on the recording peer. The fake goes in
// before hosting, so that the session opens on it and no real socket is involved.
class NetSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseFakeNet();
        ASSERT_TRUE(HostNetSession("me", "table", 4));
    }
    void TearDown() override { StopFakeNet(); }

    // Moves the clock on and runs one update.
    static void Step(double seconds) {
        // The clock moves first, so the update that follows sees the whole step as elapsed time.
        // One large step is a single update, not many small ones, which matters for timers that
        // fire once per update.
        AdvanceFakeTime(seconds);
        UpdateNetwork();
    }

    // Builds one batch with a record of each state kind. The numbers follow from x, so a test can
    // tell which batch it reads: x = 10 gives the vector 10, 11, 12 and a block starting with byte
    // 10. The data is "dd" whatever x is.
    static Bytes StateBatch(const char* text, float x) {
        NetBatchWriter w;
        w.AppendText(text);
        w.AppendVector(x, x + 1, x + 2);
        NetBlock block{};
        block.bytes[0] = uint8_t(x);
        w.AppendBlock(block.bytes);
        w.AppendData("dd", 2);
        return w.Bytes();
    }
};

TEST_F(NetSessionTest, HostingPublishesTheNameAndStartsTheModule) {
    EXPECT_EQ(FakeNet().publishedName, "me");
    EXPECT_EQ(FakeNet().hostedSession, "table");
    EXPECT_EQ(FakeNet().hostedMaxPlayers, 4u);
    EXPECT_EQ(NetPort(), 2701);
    EXPECT_FLOAT_EQ(NetPingInterval(), 10.0f);
    EXPECT_FLOAT_EQ(NetPingTimer(), 0.0f);
    EXPECT_EQ(NetPlayerCount(), 0);
}

TEST_F(NetSessionTest, PlayersEnterTheTableWithNameAndAddress) {
    FakeNetWorld& net = FakeNet();
    // The local flag is what keeps this entry out of the table, so the first remote player gets
    // slot 0.
    net.AddPlayer(1, "me", kNetPlayerLocal | kNetPlayerHost);  // ourselves: not listed
    net.AddPlayer(7, "a-rather-long-player-name-that-is-cut", 0, "192.168.100.200.extra");
    net.AddPlayer(9, "bob", 0);
    EXPECT_EQ(NetPlayerCount(), 2);
    EXPECT_EQ(std::string(NetPlayerName(0).c_str()), "a-rather-long-player-name-tha");  // 29
    EXPECT_EQ(std::string(NetPlayerAddress(0).c_str()), "192.168.100.200");             // 15
    EXPECT_EQ(std::string(NetPlayerName(1).c_str()), "bob");

    // Slots do not move up when a player goes. Bob stays in slot 1 while the count falls to 1, so
    // the count is no upper bound for slot numbers. Carol then takes the freed slot 0 rather than
    // a new one at the end.
    net.RemovePlayer(7);
    EXPECT_EQ(NetPlayerCount(), 1);
    // The slot keeps its last values for reading until a new player takes it.
    EXPECT_EQ(std::string(NetPlayerName(0).c_str()), "a-rather-long-player-name-tha");
    net.AddPlayer(12, "carol", 0);
    EXPECT_EQ(std::string(NetPlayerName(0).c_str()), "carol");
    EXPECT_EQ(NetPlayerCount(), 2);

    // Unknown and repeated ids change nothing.
    net.RemovePlayer(99);
    net.AddPlayer(12, "carol", 0);
    EXPECT_EQ(NetPlayerCount(), 2);
}

// Names cross in both directions during the connect: the joiner learns the host's from the reply
// text, and a host writes its own into the reply when asked.
TEST_F(NetSessionTest, HostNameComesWithTheConnectReply) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(1, "host-info-name", kNetPlayerHost, "10.0.0.1");
    // The name in the host's player info is not used. The slot stays nameless until the connect
    // reply fills it, so the player has to be in the table before that message arrives.
    EXPECT_EQ(std::string(NetPlayerName(0).c_str()), "");
    NetPeerMessage complete{NetMessageKind::ConnectComplete};
    complete.result = true;
    complete.replyText = "Hosty";
    net.Raise(complete);
    EXPECT_EQ(std::string(NetPlayerName(0).c_str()), "Hosty");

    std::string reply;
    NetPeerMessage indicate{NetMessageKind::IndicateConnect};
    indicate.reply = &reply;
    net.Raise(indicate);
    EXPECT_EQ(reply, "me");
}

TEST_F(NetSessionTest, TableHoldsTenRemotePlayers) {
    // Ids 100 to 110 are eleven players. The first ten fill slots 0 to 9, so slot 9 holds p109 and
    // p110 finds no room.
    for (NetPlayerId id = 100; id < 111; ++id)
        FakeNet().AddPlayer(id, "p" + std::to_string(id), 0);
    EXPECT_EQ(NetPlayerCount(), 10);
    EXPECT_EQ(std::string(NetPlayerName(9).c_str()), "p109");
    FakeNet().RemovePlayer(110);  // the ignored eleventh
    EXPECT_EQ(NetPlayerCount(), 10);
}

TEST_F(NetSessionTest, EmptyListsAndInvalidSlotsGiveTheEmptyValues) {
    FakeNet().AddPlayer(5, "quiet", 0);
    // Slot 0 has a player who has sent nothing, 3 is vacant, -1 and 10 lie just outside the ten
    // slots, and 1 << 30 is large enough to go far astray if it were used as an index unchecked.
    for (int32_t slot : {0, 3, -1, 10, 1 << 30}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(NetPlayerVectorCount(slot), 0);
        NetVector v = NetPlayerVector(slot, 0);
        // A player could also send -1, -1, -1, so only the count tells a missing vector from a
        // real one.
        EXPECT_EQ(v.x, -1.0f);
        EXPECT_EQ(v.y, -1.0f);
        EXPECT_EQ(v.z, -1.0f);
        EXPECT_EQ(NetPlayerBlockCount(slot), 0);
        NetBlock b = NetPlayerBlock(slot, 0);
        EXPECT_EQ(Bytes(b.bytes, b.bytes + 64), Bytes(64, 0));
        EXPECT_EQ(NetPlayerTextCount(slot), 0);
        EXPECT_STREQ(NetPlayerText(slot, 0).c_str(), "");
        EXPECT_EQ(NetPlayerData(slot), nullptr);
        EXPECT_EQ(NetPlayerDataSize(slot), 0);
    }
    EXPECT_STREQ(NetPlayerName(-1).c_str(), "");
    EXPECT_STREQ(NetPlayerAddress(10).c_str(), "");
    SendNetTextTo(-1, "nobody");
    SendNetTextTo(4, "empty slot");
    EXPECT_TRUE(FakeNet().sends.empty());
}

TEST_F(NetSessionTest, ReceivedBatchReplacesThePlayersValues) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    // Two batches with different values show that the later one replaces the lists. If values were
    // added up, the counts below would be 2.
    net.Deliver(5, StateBatch("first", 1));
    net.Deliver(5, StateBatch("second", 10));
    ASSERT_EQ(NetPlayerTextCount(0), 1);
    EXPECT_STREQ(NetPlayerText(0, 0).c_str(), "second");
    EXPECT_STREQ(NetPlayerText(0, 1).c_str(), "");
    ASSERT_EQ(NetPlayerVectorCount(0), 1);
    EXPECT_EQ(NetPlayerVector(0, 0).y, 11.0f);
    EXPECT_EQ(NetPlayerVector(0, -1).x, -1.0f);
    ASSERT_EQ(NetPlayerBlockCount(0), 1);
    EXPECT_EQ(NetPlayerBlock(0, 0).bytes[0], 10);
    ASSERT_EQ(NetPlayerDataSize(0), 2);
    EXPECT_EQ(std::memcmp(NetPlayerData(0), "dd", 2), 0);

    // A batch from a sender without a slot is stepped over.
    net.Deliver(77, StateBatch("stranger", 3));
    EXPECT_STREQ(NetPlayerText(0, 0).c_str(), "second");
}

TEST_F(NetSessionTest, DataBlockStaysReadableUntilTheNextUpdate) {
    FakeNet().AddPlayer(5, "ann", 0);
    FakeNet().Deliver(5, StateBatch("a", 1));
    const void* data = NetPlayerData(0);
    FakeNet().Deliver(5, StateBatch("b", 2));  // as if on a worker thread, right after the read
    EXPECT_EQ(std::memcmp(data, "dd", 2), 0);  // ASan reports a freed block here
    // The first block must still exist at this point, so the second one cannot have been given the
    // same address. Equal pointers would mean that the block was overwritten or freed under its
    // reader.
    EXPECT_NE(NetPlayerData(0), data);
}

TEST_F(NetSessionTest, PingEmptiesTheListsUntilTheNextStateBatch) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    net.Deliver(5, StateBatch("x", 1));
    NetBatchWriter ping;
    ping.AppendPing();
    net.Deliver(5, ping.Bytes());
    EXPECT_EQ(NetPlayerTextCount(0), 0);
    EXPECT_EQ(NetPlayerVectorCount(0), 0);
    EXPECT_EQ(NetPlayerBlockCount(0), 0);
    EXPECT_EQ(NetPlayerData(0), nullptr);
    net.Deliver(5, StateBatch("y", 2));
    EXPECT_EQ(NetPlayerVectorCount(0), 1);
}

// The send interval is seen from outside by when state batches go out.
TEST_F(NetSessionTest, PingRoundTripSetsHowOftenStateIsSent) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "fast", 0);
    net.AddPlayer(6, "slow", 0);
    // An arriving ping makes the module ask the peer for the sender's round trip. 80 ms shortens
    // that player's send interval to 0.1 s, while 1500 ms leaves it at 0.33 s, so each player has
    // an interval of its own.
    net.roundTrips[5] = 80;
    net.roundTrips[6] = 1500;
    NetBatchWriter ping;
    ping.AppendPing();
    net.Deliver(5, ping.Bytes());
    net.Deliver(6, ping.Bytes());

    for (int frame = 0; frame < 6; ++frame) {
        // Queued again in every frame, because an update discards the queue whether or not it was
        // sent.
        QueueNetVector(float(frame), 0, 0);
        Step(0.12);  // 0.72 s in all
    }
    // 0.1 s: every 0.12 s frame sends; 0.33 s (unchanged): the frames that pass 0.33 s.
    EXPECT_EQ(net.SendsTo(5).size(), 6u);
    // The slow player's sends fall at 0.36 s and 0.72 s, the third and sixth frames. The whole run
    // stays far below the ten-second ping cycle, so no pings are mixed in.
    EXPECT_EQ(net.SendsTo(6).size(), 2u);
    for (const FakeSend& send : net.sends) {
        EXPECT_EQ(send.flags, kNetSendNoComplete);
        EXPECT_EQ(send.bytes.size(), 8u + 16u);  // only the frame's own vector
    }
}

TEST_F(NetSessionTest, EmptyBatchSendsNothingAndQueuedValuesLastOneUpdate) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    QueueNetText("early");
    Step(0.1);  // not yet due: the queued text is dropped with the batch
    Step(0.3);  // due, but nothing queued in this frame
    EXPECT_TRUE(net.sends.empty());
    QueueNetText("late");
    QueueNetData("abc", 3);
    QueueNetData("ignored", -1);
    // 0.34 s passes the 0.33 s interval by itself, so this send is due even if the empty frame
    // before it restarted the timer.
    Step(0.34);
    ASSERT_EQ(net.sends.size(), 1u);
    // The batch opens with its record count. It is 2, for the text and "abc", as the data with a
    // negative size was never queued.
    EXPECT_EQ(U32(net.sends[0].bytes, 0), 2u);
    // After the 8-byte header come the text record, with a fixed size of 260 whatever the text's
    // length, and the data record, which grows with its content: 8 bytes plus the 3 of "abc".
    EXPECT_EQ(net.sends[0].bytes.size(), 8u + 260u + 11u);
}

TEST_F(NetSessionTest, PingCycleEveryTenSeconds) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    net.AddPlayer(6, "bob", 0);
    for (int i = 0; i < 10; ++i)
        Step(1.0);  // 10.0 s: not past the interval yet
    // Compared with a tolerance, as the timer is a sum of ten float steps. The ping needs more
    // than 10 s, so reaching the interval exactly sends nothing.
    EXPECT_NEAR(NetPingTimer(), 10.0f, 1e-3f);
    Step(0.5);
    EXPECT_FLOAT_EQ(NetPingTimer(), 0.0f);
    std::vector<NetPlayerId> pinged;
    for (const FakeSend& send : net.sends) {
        // Nothing was queued, so pings are the only sends. The assertion also stops the test
        // before U32 could read beyond a shorter batch.
        ASSERT_EQ(send.bytes.size(), 44u);
        EXPECT_EQ(U32(send.bytes, 8), 2u);
        EXPECT_EQ(send.flags, kNetSendNoComplete | kNetSendPriorityHigh);
        pinged.push_back(send.player);
    }
    EXPECT_EQ(pinged, (std::vector<NetPlayerId>{5, 6}));
}

TEST_F(NetSessionTest, PlayersAreDroppedAfterTwentySecondsWithoutUpdates) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    net.AddPlayer(6, "bob", 0);
    Step(19.9);
    EXPECT_TRUE(net.destroyed.empty());
    EXPECT_EQ(NetPlayerCount(), 2);
    // This step exceeds the 20 s limit alone, so the result does not depend on how the first 19.9
    // s are counted.
    Step(20.1);
    EXPECT_EQ(net.destroyed, (std::vector<NetPlayerId>{5, 6}));
    EXPECT_EQ(NetPlayerCount(), 0);
}

TEST_F(NetSessionTest, PeerMayWaitForItsWorkerThreadsInsideACall) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    // The fake's destroy call now waits for a worker that needs the module's lock. The module must
    // therefore release the lock before it calls the peer, or each side would wait for the other
    // forever.
    net.destroyWaitsForWorker = true;
    Step(25.0);  // the process ends with an error if the lock is still held here
    EXPECT_EQ(NetPlayerCount(), 0);
}

TEST_F(NetSessionTest, TextsExpireAfterTenSecondsWithoutNewText) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    NetBatchWriter text;
    text.AppendText("hi");
    net.Deliver(5, text.Bytes());
    for (int i = 0; i < 10; ++i)
        Step(1.0);
    EXPECT_EQ(NetPlayerTextCount(0), 1);
    // At 10.5 s the text is past its limit, but the player is still well within the twenty seconds
    // allowed for silence, so only the text goes.
    Step(0.5);
    EXPECT_EQ(NetPlayerTextCount(0), 0);
}

TEST_F(NetSessionTest, TextSentAtOnceToOneOrAll) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    net.AddPlayer(6, "bob", 0);
    net.AddPlayer(8, "cid", 0);
    // Leaves a gap at slot 1, with cid still in slot 2. A direct send to the gap goes nowhere and
    // the broadcast skips it, which leaves three sends in all.
    net.RemovePlayer(6);
    SendNetTextTo(1, "to the empty slot");
    SendNetTextTo(2, "to cid");
    BroadcastNetText("to all");
    ASSERT_EQ(net.sends.size(), 3u);
    EXPECT_EQ(net.sends[0].player, 8u);
    EXPECT_EQ(net.sends[1].player, 5u);
    EXPECT_EQ(net.sends[2].player, 8u);
    for (const FakeSend& send : net.sends) {
        EXPECT_EQ(send.bytes.size(), 268u);
        EXPECT_EQ(send.flags, kNetSendNoComplete | kNetSendPriorityHigh);
    }
    // The text starts at byte 12, after the 8-byte header and the record's 4-byte kind.
    EXPECT_STREQ(reinterpret_cast<const char*>(&net.sends[0].bytes[12]), "to cid");
}

TEST_F(NetSessionTest, EachSessionIsListedOncePerSearch) {
    // The instance id marks a session as already listed, so two answers that share it count once.
    auto response = [](uint8_t id, const std::string& session, const std::string& host) {
        NetPeerMessage m{NetMessageKind::EnumHostsResponse};
        m.sessionInstance[0] = id;
        m.sessionName = session;
        m.hostName = host;
        return m;
    };
    FakeNetWorld& net = FakeNet();
    net.enumResponses = {response(1, "one", "127.0.0.1"), response(2, "two", "10.1.1.1"),
                         response(1, "one", "127.0.0.1")};
    EXPECT_EQ(FindNetSessions(), 2);
    // Still 2 and not 4, because a new search starts with an empty list.
    EXPECT_EQ(FindNetSessions(), 2);
    EXPECT_EQ(net.searches, 2);
    EXPECT_STREQ(FoundSessionHost(0).c_str(), "127.0.0.1");
    EXPECT_STREQ(FoundSessionHost(1).c_str(), "10.1.1.1");
    EXPECT_STREQ(FoundSessionHost(2).c_str(), "");
    EXPECT_STREQ(FoundSessionHost(-1).c_str(), "");

    net.enumResponses.clear();
    for (uint8_t id = 0; id < 25; ++id)
        net.enumResponses.push_back(response(id, "s", "host-name-longer-than-15"));
    // 25 different sessions answer and the list stops at 20, so 19 is the last valid index. Host
    // names are cut to 15 characters here too.
    EXPECT_EQ(FindNetSessions(), 20);
    EXPECT_STREQ(FoundSessionHost(19).c_str(), "host-name-longe");
}

TEST_F(NetSessionTest, LeavingClosesThePeerAndEmptiesTheTable) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    LeaveNetSession();
    EXPECT_EQ(net.closes, 1);
    EXPECT_EQ(NetPlayerCount(), 0);
    EXPECT_STREQ(NetPlayerName(0).c_str(), "ann");  // still readable
    // Stopped: messages, updates and sends do nothing; leaving again does not close again.
    net.AddPlayer(9, "late", 0);
    EXPECT_EQ(NetPlayerCount(), 0);
    QueueNetText("x");
    Step(1.0);
    BroadcastNetText("x");
    EXPECT_TRUE(net.sends.empty());
    ShutdownNetwork();
    EXPECT_EQ(net.closes, 1);

    // Joining starts again with an empty table.
    EXPECT_TRUE(JoinNetSession("me2", "127.0.0.1"));
    EXPECT_EQ(net.connectedHost, "127.0.0.1");
    EXPECT_EQ(net.publishedName, "me2");
    EXPECT_EQ(NetPlayerCount(), 0);
    EXPECT_FALSE(JoinNetSession("me2", ""));  // the peer refused the request
}

// Does not use the fixture, as the fake would supply a peer. The factory is cleared at the end so
// that it cannot affect later tests.
TEST(NetSessionWithoutPeer, NothingStartsWhenThereIsNoPeer) {
    SetNetPeerFactory([]() -> std::unique_ptr<NetPeer> { return nullptr; });
    EXPECT_EQ(FindNetSessions(), 0);
    EXPECT_FALSE(HostNetSession("a", "b", 2));
    EXPECT_FALSE(JoinNetSession("a", "127.0.0.1"));
    UpdateNetwork();
    ShutdownNetwork();
    EXPECT_EQ(NetPlayerCount(), 0);
    SetNetPeerFactory(nullptr);
}

// Worker threads deliver while the program's thread queues, reads and updates.
TEST_F(NetSessionTest, MessagesFromAnotherThreadAreSafeAgainstTheProgramThread) {
    FakeNetWorld& net = FakeNet();
    net.AddPlayer(5, "ann", 0);
    const Bytes batch = StateBatch("w", 4);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i)
            net.Deliver(5, batch);
        done = true;
    });
    // The limit ends the loop even if the worker is slow. At most 1250 steps of 0.001 s run, 1.25
    // s on the fake clock, so no ping, text expiry or time-out can disturb the checks.
    for (int i = 0; i < 20000 && !done; ++i) {
        QueueNetVector(1, 2, 3);
        const void* data = NetPlayerData(0);
        if (data) {
            // The pointer is valid until the next update, which only this thread runs, further
            // down. The checks in this loop must not return early: destroying a thread that has
            // not been joined ends the process.
            EXPECT_EQ(std::memcmp(data, "dd", 2), 0);
        }
        EXPECT_LE(NetPlayerTextCount(0), 1);
        if (i % 16 == 0) Step(0.001);
    }
    worker.join();
    // Read after the join, when the last thing the player sent is certain to be a full state
    // batch.
    EXPECT_EQ(NetPlayerVectorCount(0), 1);
}

}  // namespace
