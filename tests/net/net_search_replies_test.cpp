// Search replies cannot be turned against a third party: one address gets a short burst and then
// a few replies a second, and a flood with forged sources is held to the cap over all of them.
#include <gtest/gtest.h>

#include "net/net_search_replies.h"

namespace {

int Allowed(SearchReplyLimiter& limiter, uint32_t address, double at, int asks) {
    int allowed = 0;
    for (int i = 0; i < asks; ++i)
        allowed += limiter.Allow(address, at) ? 1 : 0;
    return allowed;
}

TEST(SearchReplies, OneAddressGetsABurstThenAFewASecond) {
    SearchReplyLimiter limiter;
    EXPECT_EQ(Allowed(limiter, 0x7F000001, 100.0, 100), int(kRepliesPerSourceBurst));
    EXPECT_EQ(Allowed(limiter, 0x7F000001, 100.5, 100), int(kRepliesPerSourceEachSecond / 2));
    // Another address is not held back by the first one's flood.
    EXPECT_EQ(Allowed(limiter, 0x0A000002, 100.5, 3), 3);
    // After a quiet spell the burst is back, never more.
    EXPECT_EQ(Allowed(limiter, 0x7F000001, 200.0, 100), int(kRepliesPerSourceBurst));
}

TEST(SearchReplies, ForgedSourcesAreHeldToTheOverallCap) {
    SearchReplyLimiter limiter;
    int allowed = 0;
    // One query each from 10 000 different addresses within one second, then the next second.
    for (uint32_t address = 1; address <= 10000; ++address)
        allowed += limiter.Allow(address, 50.0 + address / 10000.0) ? 1 : 0;
    EXPECT_LE(allowed, int(kRepliesEachSecond * 2));
    EXPECT_GE(allowed, int(kRepliesEachSecond));
    for (uint32_t address = 20000; address < 30000; ++address)
        allowed += limiter.Allow(address, 51.5) ? 1 : 0;
    EXPECT_LE(allowed, int(kRepliesEachSecond * 3));
}

}  // namespace
