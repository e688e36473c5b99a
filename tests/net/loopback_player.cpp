// The frames and checks of a loopback session player. Every loop is bounded by a frame count as
// well as by time.
#include "net/loopback_player.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "ardelix/net.h"
#include "net/peer_own_transport.h"

namespace {

constexpr DWORD kFrameMilliseconds = 10;

double Seconds() {
    return GetTickCount64() / 1000.0;
}

// The values differ by name and are exact in a float, so they can be compared with ==. "bob" gives
// 3, 2.5 and -98.
NetVector VectorOf(const std::string& player) {
    return NetVector{float(player.size()), 2.5f, -float(player[0])};
}

// Repeats the name over 64 bytes and adds the index: "ab" starts 97, 99, 99, 101. The name must
// not be empty, or the remainder divides by zero.
NetBlock BlockOf(const std::string& player) {
    NetBlock block;
    for (int i = 0; i < 64; ++i)
        block.bytes[i] = uint8_t(player[size_t(i) % player.size()] + i);
    return block;
}

std::string DataOf(const std::string& player) {
    // Bytes past a NUL too, to show the block keeps its length.
    return std::string("data\0of ", 8) + player;
}

std::string DirectTextOf(const std::string& player) {
    return "at once from " + player;
}

}  // namespace

void UseLoopbackNetwork() {
    OwnTransportSettings().loopbackOnly = true;
    OwnTransportSettings().searchMilliseconds = 600;
}

// Everything is queued again in each frame before the update, and the peers are checked straight
// after it. A peer that joins late or misses a frame gets another chance in the next one.
void LoopbackPlayer::Frame() {
    QueueNetText(TextOf(name).c_str());
    const NetVector v = VectorOf(name);
    QueueNetVector(v.x, v.y, v.z);
    QueueNetBlock(BlockOf(name));
    const std::string data = DataOf(name);
    QueueNetData(data.data(), int32_t(data.size()));
    if (Seconds() - lastBroadcast > 0.25) {
        BroadcastNetText(DirectTextOf(name).c_str());
        lastBroadcast = Seconds();
    }
    UpdateNetwork();
    CheckPeers();
    Sleep(kFrameMilliseconds);
}

// Sightings add up over the frames: each peer and item is noted once, so the size of seen can
// serve as the progress count.
void LoopbackPlayer::CheckPeers() {
    auto note = [&](const std::string& peer, const char* what) {
        const std::string key = peer + ":" + what;
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
    };
    for (int32_t slot = 0; slot < 10; ++slot) {
        const std::string peer = NetPlayerName(slot).c_str();
        // Slots without an expected name are passed over, which covers players from outside the
        // test.
        if (std::find(expectedPeers.begin(), expectedPeers.end(), peer) == expectedPeers.end())
            continue;
        note(peer, "name");
        if (std::string(NetPlayerAddress(slot).c_str()) == "127.0.0.1") note(peer, "address");
        for (int32_t k = 0; k < NetPlayerTextCount(slot); ++k) {
            const std::string text = NetPlayerText(slot, k).c_str();
            if (text == TextOf(peer)) note(peer, "text");
            if (text == DirectTextOf(peer)) note(peer, "direct text");
        }
        const NetVector want = VectorOf(peer);
        // Exactly one vector is required, so leftovers from an earlier frame or duplicates do not
        // pass.
        if (NetPlayerVectorCount(slot) == 1) {
            const NetVector got = NetPlayerVector(slot, 0);
            if (got.x == want.x && got.y == want.y && got.z == want.z) note(peer, "vector");
        }
        if (NetPlayerBlockCount(slot) == 1 &&
            std::memcmp(NetPlayerBlock(slot, 0).bytes, BlockOf(peer).bytes, 64) == 0)
            note(peer, "block");
        const std::string data = DataOf(peer);
        const void* got = NetPlayerData(slot);
        // The size is compared first, so memcmp never reads beyond the received data.
        if (got && NetPlayerDataSize(slot) == int32_t(data.size()) &&
            std::memcmp(got, data.data(), data.size()) == 0)
            note(peer, "data");
    }
}

// The labels must match those noted in CheckPeers. A result may read "bob:vector bob:data (players
// in table: 1)".
std::string LoopbackPlayer::Missing() const {
    std::string missing;
    for (const std::string& peer : expectedPeers) {
        for (const char* what :
             {"name", "address", "text", "direct text", "vector", "block", "data"}) {
            const std::string key = peer + ":" + what;
            if (std::find(seen.begin(), seen.end(), key) == seen.end()) missing += key + " ";
        }
    }
    return missing + "(players in table: " + std::to_string(NetPlayerCount()) + ")";
}

bool LoopbackPlayer::PlayUntilAllSeen(double seconds) {
    const double end = Seconds() + seconds;
    // Seven is the number of labels noted for each peer, so two peers need 14; a new check has to
    // raise it.
    const size_t wanted = expectedPeers.size() * 7;
    for (int frame = 0; frame < 100000 && Seconds() < end; ++frame) {
        Frame();
        // The table must also hold exactly as many players as expected, so an extra one delays
        // success.
        if (seen.size() == wanted && NetPlayerCount() == int32_t(expectedPeers.size())) return true;
    }
    return false;
}

// There is no early exit: the player keeps sending for the whole time, so others can still see it.
void LoopbackPlayer::PlayFor(double seconds) {
    const double end = Seconds() + seconds;
    for (int frame = 0; frame < 100000 && Seconds() < end; ++frame)
        Frame();
}

bool LoopbackPlayer::PlayUntilAlone(double seconds) {
    const double end = Seconds() + seconds;
    for (int frame = 0; frame < 100000 && Seconds() < end; ++frame) {
        // The frame runs before the test for an empty table, so a departure handled in that update
        // counts at once.
        Frame();
        if (NetPlayerCount() == 0) return true;
    }
    return false;
}
