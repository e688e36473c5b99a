// The platform's DirectPlay 8 peer (TCP/IP service provider) behind NetPeer.
#pragma once

#include <memory>

#include "net/net_peer.h"

std::unique_ptr<NetPeer> CreateDirectPlayPeer();
