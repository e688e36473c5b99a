// The native build has no network: the module starts only with a peer a test provides.
#include "net/net_hooks.h"

std::unique_ptr<NetPeer> CreatePlatformNetPeer() {
    return nullptr;
}
