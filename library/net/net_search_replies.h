// How a host answers session searches without becoming a tool against others: a query must be
// padded to the size of the largest reply, so a reply is never larger than what asked for it, and
// each source address gets only a few replies a second (a forged source gains little), with a cap
// over all sources as well. Platform-free and tested natively; the sockets are the transport's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Every search query is exactly this long, and no reply is longer; the session name in a reply is
// cut to what fits (the session table keeps far fewer characters anyway).
constexpr size_t kSearchDatagramSize = 128;
// Replies to one address: a burst of this many, then this many a second. A searcher asks three
// times per search, so two searches in quick succession from one machine are still answered.
constexpr double kRepliesPerSourceBurst = 8;
constexpr double kRepliesPerSourceEachSecond = 4;
// Replies to all addresses together, a second: bounds what a flood with forged sources gets out.
constexpr double kRepliesEachSecond = 64;

class SearchReplyLimiter {
public:
    // True when a reply to `sourceAddress` (IPv4, host order) may be sent at time `now` (seconds);
    // the reply is then counted.
    bool Allow(uint32_t sourceAddress, double now);

private:
    // Sources remembered at once; the one seen longest ago is forgotten first. A forgotten source
    // starts again with a full burst, which the cap over all sources still bounds.
    static constexpr size_t kRememberedSources = 256;
    struct Bucket {
        uint32_t address;
        double tokens;
        double updatedAt;
    };
    static void Refill(double& tokens, double& updatedAt, double now, double rate, double burst);

    std::vector<Bucket> sources;
    double allTokens = kRepliesEachSecond;
    double allUpdatedAt = -1;
};
