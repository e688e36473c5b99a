// Token buckets per source address and over all sources for the host's search replies.
#include "net/net_search_replies.h"

#include <algorithm>

void SearchReplyLimiter::Refill(double& tokens, double& updatedAt, double now, double rate,
                                double burst) {
    // Elapsed time buys tokens up to the burst: at 4 a second, 2 tokens become 4 after half a
    // second, and 7 become 8, not 9. A clock that steps back adds nothing.
    if (updatedAt >= 0 && now > updatedAt)
        tokens = std::min(burst, tokens + (now - updatedAt) * rate);
    updatedAt = now;
}

bool SearchReplyLimiter::Allow(uint32_t sourceAddress, double now) {
    if (allUpdatedAt < 0) allUpdatedAt = now;
    Refill(allTokens, allUpdatedAt, now, kRepliesEachSecond, kRepliesEachSecond);

    auto it = std::find_if(sources.begin(), sources.end(),
                           [&](const Bucket& b) { return b.address == sourceAddress; });
    if (it == sources.end()) {
        if (sources.size() >= kRememberedSources) {
            sources.erase(std::min_element(
                sources.begin(), sources.end(),
                [](const Bucket& a, const Bucket& b) { return a.updatedAt < b.updatedAt; }));
        }
        sources.push_back(Bucket{sourceAddress, kRepliesPerSourceBurst, now});
        it = sources.end() - 1;
    }
    Refill(it->tokens, it->updatedAt, now, kRepliesPerSourceEachSecond, kRepliesPerSourceBurst);
    // Both buckets must hold a whole token before either is charged, so a refused query costs
    // neither. It still counts as seen, because Refill has already moved the source's updatedAt.
    if (it->tokens < 1 || allTokens < 1) return false;
    it->tokens -= 1;
    allTokens -= 1;
    return true;
}
