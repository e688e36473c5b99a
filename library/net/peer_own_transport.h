// The library's own peer transport over Winsock, used wherever DirectPlay 8 cannot host or connect
// (Wine, systems without the legacy component). Sessions are found with a UDP query on the session
// port; every pair of players keeps one TCP connection; one worker thread per peer raises the
// create, destroy, connect-complete and receive messages and measures round-trip times.
#pragma once

#include <cstdint>
#include <memory>

#include "net/net_peer.h"

struct OwnTransportOptions {
    // Searches ask 127.0.0.1 instead of broadcasting and hosts listen on 127.0.0.1 only: what
    // tests set so that no traffic leaves this machine.
    bool loopbackOnly = false;
    // How long a search waits for answers.
    uint32_t searchMilliseconds = 1500;
    // How long a connection attempt may take before the join fails.
    uint32_t connectMilliseconds = 5000;
};

// The options every own transport created afterwards uses.
OwnTransportOptions& OwnTransportSettings();

std::unique_ptr<NetPeer> CreateOwnTransport();
