// Who may be which player: the host's ids rise and never wrap or repeat, a new host continues
// above every id it knows of, and a hello is believed once, only with the announced token.
#include <gtest/gtest.h>

#include <set>

#include "net/net_player_ids.h"

namespace {

AdmissionToken TokenOf(uint8_t seed) {
    AdmissionToken token;
    for (size_t i = 0; i < token.size(); ++i)
        token[i] = uint8_t(seed + i);
    return token;
}

const auto kNoneInUse = [](NetPlayerId) { return false; };

TEST(PlayerIds, HostIdsRiseSkipWhatIsInUseAndNeverWrap) {
    PlayerIdBook book;
    book.StartHosting();
    NetPlayerId id = 0;
    ASSERT_TRUE(book.Assign(&id, kNoneInUse));
    EXPECT_EQ(id, 2u);  // 1 is the host
    // An id a present player holds is never handed out again.
    ASSERT_TRUE(book.Assign(&id, [](NetPlayerId candidate) { return candidate < 6; }));
    EXPECT_EQ(id, 6u);

    // At the top of the range the counter stops instead of wrapping to 0, 1, 2...
    book.StartJoined(0xFFFFFFFDu);
    book.TakeOverAsHost(3);
    ASSERT_TRUE(book.Assign(&id, kNoneInUse));
    EXPECT_EQ(id, 0xFFFFFFFEu);
    ASSERT_TRUE(book.Assign(&id, kNoneInUse));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    id = 0;
    EXPECT_FALSE(book.Assign(&id, kNoneInUse));
    EXPECT_FALSE(book.Assign(&id, kNoneInUse));
    EXPECT_EQ(id, 0u);
}

TEST(PlayerIds, ANewHostContinuesAboveEveryKnownId) {
    struct Case {
        NetPlayerId welcomedWith;  // the old host's highest id when we joined
        NetPlayerId announced;     // a later admission the old host announced (0: none)
        NetPlayerId highestPresent;
        NetPlayerId expected;
    };
    for (const Case& c :
         {Case{4, 0, 3, 5}, Case{4, 9, 3, 10}, Case{4, 0, 7, 8}, Case{0, 0, 1, 2}}) {
        SCOPED_TRACE(testing::Message()
                     << c.welcomedWith << " " << c.announced << " " << c.highestPresent);
        PlayerIdBook book;
        book.StartJoined(c.welcomedWith);
        if (c.announced) {
            ASSERT_TRUE(book.Announce(c.announced, TokenOf(1), 0));
        }
        book.TakeOverAsHost(c.highestPresent);
        NetPlayerId id = 0;
        ASSERT_TRUE(book.Assign(&id, kNoneInUse));
        EXPECT_EQ(id, c.expected);
    }
}

TEST(PlayerIds, AHelloIsBelievedOnceAndOnlyWithTheAnnouncedToken) {
    PlayerIdBook book;
    book.StartJoined(3);
    using Proof = PlayerIdBook::Proof;
    EXPECT_EQ(book.Redeem(4, TokenOf(7)), Proof::NotAnnounced);
    ASSERT_TRUE(book.Announce(4, TokenOf(7), 10.0));
    EXPECT_FALSE(book.Announce(4, TokenOf(8), 10.0));  // no second token for a waiting id
    EXPECT_FALSE(book.Announce(0, TokenOf(8), 10.0));
    AdmissionToken almost = TokenOf(7);
    almost.back() ^= 1;
    EXPECT_EQ(book.Redeem(4, almost), Proof::Wrong);
    EXPECT_EQ(book.Redeem(5, TokenOf(7)), Proof::NotAnnounced);  // another id's hello
    EXPECT_EQ(book.Redeem(4, TokenOf(7)), Proof::Accepted);
    EXPECT_EQ(book.Redeem(4, TokenOf(7)), Proof::NotAnnounced);  // used up

    // Announcements whose joiner never came are forgotten, and the list has a ceiling.
    ASSERT_TRUE(book.Announce(6, TokenOf(1), 10.0));
    book.ExpireAnnouncements(30.0, 10.0);
    EXPECT_EQ(book.Redeem(6, TokenOf(1)), Proof::NotAnnounced);
    for (NetPlayerId id = 100; id < 100 + PlayerIdBook::kMaxWaitingAdmissions; ++id)
        ASSERT_TRUE(book.Announce(id, TokenOf(uint8_t(id)), 40.0));
    EXPECT_FALSE(book.Announce(1000, TokenOf(2), 40.0));
    EXPECT_GE(book.HighestAssigned(), 100 + PlayerIdBook::kMaxWaitingAdmissions - 1);
}

}  // namespace
