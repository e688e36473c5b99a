// What the rest of the library and the tests may change about the network module: which peer it
// creates at start-up and which clock UpdateNetwork reads. The defaults are the platform's peer
// (none in the native build) and the application timer's absolute time.
#pragma once

#include "net/net_session.h"

// The peer the platform provides: DirectPlay 8 where it can host or connect, else the library's
// own transport. Null where there is no network (the native build).
std::unique_ptr<NetPeer> CreatePlatformNetPeer();

// Null restores the default. Takes effect at the next start-up (factory) or at once (clock).
void SetNetPeerFactory(NetPeerFactory factory);
void SetNetClock(NetClock clock);
