// The host's id counter and the announced admissions a hello must prove.
#include "net/net_player_ids.h"

#include <algorithm>

void PlayerIdBook::StartHosting() {
    highestAssigned = kFirstHostId;
    waiting.clear();
}

void PlayerIdBook::StartJoined(NetPlayerId highest) {
    // A host that reports 0 still leaves the counter at 1, so a later Assign begins its candidates
    // at 2 and cannot hand out the host's own id.
    highestAssigned = std::max(highest, kFirstHostId);
    waiting.clear();
}

void PlayerIdBook::TakeOverAsHost(NetPlayerId highestPresent) {
    highestAssigned = std::max(highestAssigned, highestPresent);
}

bool PlayerIdBook::Announce(NetPlayerId id, const AdmissionToken& token, double now) {
    if (id == 0 || waiting.size() >= kMaxWaitingAdmissions) return false;
    for (const Waiting& w : waiting) {
        if (w.id == id) return false;
    }
    waiting.push_back(Waiting{id, token, now});
    highestAssigned = std::max(highestAssigned, id);
    return true;
}

PlayerIdBook::Proof PlayerIdBook::Redeem(NetPlayerId id, const AdmissionToken& token) {
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (it->id != id) continue;
        // A wrong token leaves the entry waiting, so a bad guess does not cost the announced
        // joiner its admission; only a match erases it.
        if (!SameToken(it->token, token)) return Proof::Wrong;
        waiting.erase(it);
        return Proof::Accepted;
    }
    return Proof::NotAnnounced;
}

void PlayerIdBook::ExpireAnnouncements(double now, double maxAge) {
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&](const Waiting& w) { return now - w.announcedAt > maxAge; }),
                  waiting.end());
}

bool SameToken(const AdmissionToken& a, const AdmissionToken& b) {
    // The differing bits of each byte pair are ORed together without an early exit: 0x41 against
    // 0x43 leaves 0x02 set, whatever the later bytes hold.
    uint8_t difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= uint8_t(a[i] ^ b[i]);
    return difference == 0;
}
