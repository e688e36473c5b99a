// Who may be which player in a session of the own transport. Ids are the host's alone: it hands
// them out in rising order, never wraps and never reuses one, and a host that takes over continues
// above the highest id any host announced. A player joins the other players' tables only by
// proving, with the token the host gave it, an admission the host announced to them; so a
// stranger can neither pick an id nor squeeze in past the host. Platform-free and tested natively.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "net/net_peer.h"

// The secret a host gives a joiner in its welcome and announces with the joiner's id to the others.
constexpr size_t kAdmissionTokenSize = 16;
using AdmissionToken = std::array<uint8_t, kAdmissionTokenSize>;

class PlayerIdBook {
public:
    // The host's own id is 1; the first joiner gets 2.
    static constexpr NetPlayerId kFirstHostId = 1;
    // At most this many announced admissions wait for their hello: the host lists no more players
    // than this in a welcome, so more can only come from a host that misbehaves.
    static constexpr size_t kMaxWaitingAdmissions = 64;

    // A new session hosted here: ids start over.
    void StartHosting();
    // Joined a session whose host has handed out ids up to `highestAssigned`.
    void StartJoined(NetPlayerId highestAssigned);

    // The host's next id: above every id assigned or announced so far and not `inUse`. False when
    // the 32-bit range is used up: the session then admits nobody, rather than wrap to old ids.
    template <typename InUse>
    bool Assign(NetPlayerId* id, InUse inUse) {
        while (highestAssigned < kLastId) {
            const NetPlayerId candidate = ++highestAssigned;
            if (!inUse(candidate)) {
                *id = candidate;
                return true;
            }
        }
        return false;
    }

    // This peer became host: it continues above every id it knows of, whether a host announced it
    // or a player present here holds it.
    void TakeOverAsHost(NetPlayerId highestPresent);

    // The host announced that `id` was admitted with `token`. False (and nothing kept) for id 0,
    // an id already waiting, or when the waiting list is full.
    bool Announce(NetPlayerId id, const AdmissionToken& token, double now);
    // A hello for `id` proved `token`: true once for a matching announcement, which is then used
    // up.
    enum class Proof { Accepted, Wrong, NotAnnounced };
    Proof Redeem(NetPlayerId id, const AdmissionToken& token);
    // Forgets announcements older than `maxAge` seconds (their joiner never came).
    void ExpireAnnouncements(double now, double maxAge);

    NetPlayerId HighestAssigned() const { return highestAssigned; }

private:
    static constexpr NetPlayerId kLastId = 0xFFFFFFFFu;
    struct Waiting {
        NetPlayerId id;
        AdmissionToken token;
        double announcedAt;
    };
    NetPlayerId highestAssigned = kFirstHostId;
    std::vector<Waiting> waiting;
};

// Compares secrets in time that does not depend on where they differ.
bool SameToken(const AdmissionToken& a, const AdmissionToken& b);
