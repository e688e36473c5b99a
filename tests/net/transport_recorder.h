// Records what an own transport raises, for tests that drive it directly: the worker thread
// writes, the test thread waits for a message of a kind (and player) and counts them.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "net/net_peer.h"

struct Seen {
    NetMessageKind kind;
    NetPlayerId id;
    bool result;
    std::string text;
    std::vector<uint8_t> bytes;
};

// Records every message (the worker thread writes, the test thread reads) and answers connect
// requests with `reply`.
class Recorder : public NetMessageHandler {
public:
    explicit Recorder(std::string reply = "") : reply(std::move(reply)) {}
    void HandleNetMessage(const NetPeerMessage& m) override {
        if (m.kind == NetMessageKind::IndicateConnect) *m.reply = reply;
        std::lock_guard<std::mutex> hold(lock);
        log.push_back(Seen{m.kind, m.playerId, m.result,
                           m.kind == NetMessageKind::EnumHostsResponse ? m.hostName : m.replyText,
                           std::vector<uint8_t>(m.data, m.data + m.size)});
    }
    // The first message of that kind (and id, when given) within the time, else null.
    bool WaitFor(NetMessageKind kind, Seen* out, NetPlayerId id = 0, DWORD milliseconds = 5000) {
        for (DWORD waited = 0; waited <= milliseconds; waited += 10) {
            {
                std::lock_guard<std::mutex> hold(lock);
                for (const Seen& s : log) {
                    if (s.kind == kind && (id == 0 || s.id == id)) {
                        if (out) *out = s;
                        return true;
                    }
                }
            }
            Sleep(10);
        }
        return false;
    }
    // How many messages of that kind (and id, when given) arrived so far.
    int Count(NetMessageKind kind, NetPlayerId id = 0) {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (const Seen& s : log)
            n += s.kind == kind && (id == 0 || s.id == id);
        return n;
    }

private:
    std::string reply;
    std::mutex lock;
    std::vector<Seen> log;
};
