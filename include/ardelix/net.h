/// \file
/// The declarations of \ref net.

/// \defgroup net Networking
/// Networking: peer-to-peer sessions on TCP/IP port 2701 with batched messages. A program finds,
/// hosts or joins a session, queues its state every frame and calls UpdateNetwork, which sends the
/// batch to each remote player at a rate that follows that player's round-trip time. Up to 10
/// remote players (slots 0 to 9) keep the values of the last batch they sent.
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

/// Three floats sent as one vector entry.
struct NetVector {
    float x;  ///< first component
    float y;  ///< second component
    float z;  ///< third component
};

/// A 64-byte value sent as one block entry (a 4 x 4 float matrix, for example).
struct NetBlock {
    uint8_t bytes[64];  ///< the value's bytes, sent as they are
};

// ---- Sessions ---------------------------------------------------------------------------------

/// Searches the local network (waiting for the answers) and returns the number of sessions found.
int32_t FindNetSessions();
/// Host name of found session `index` (0-based), for JoinNetSession; "" beyond the count.
EngineString FoundSessionHost(int32_t index);
/// Starts hosting a session; false when no session could be hosted.
bool HostNetSession(const EngineString& playerName, const EngineString& sessionName,
                    int32_t maxPlayers);
/// Starts joining the session on `hostName`; true when the request was accepted.
bool JoinNetSession(const EngineString& playerName, const EngineString& hostName);
/// Leaves the session and releases every network object.
void LeaveNetSession();
/// Leaves a session still open and releases every network object; nothing when none is open. The
/// library calls it when the process ends (after GameMain returns, or on a fatal error).
void ShutdownNetwork();
/// Once per frame: pings, player time-outs, text expiry and state sends.
void UpdateNetwork();

// ---- Sending ----------------------------------------------------------------------------------

/// Queues a text line (cut to 256 bytes) for the next state send.
void QueueNetText(const EngineString& text);
/// Queues a vector for the next state send.
void QueueNetVector(float x, float y, float z);
/// Queues a 64-byte block for the next state send.
void QueueNetBlock(const NetBlock& block);
/// Queues `length` bytes from `data` for the next state send (ignored for length < 0).
void QueueNetData(const void* data, int32_t length);
/// Sends a text line now to the player in `slot` (0 to 9).
void SendNetTextTo(int32_t slot, const EngineString& text);
/// Sends a text line now to every remote player.
void BroadcastNetText(const EngineString& text);

// ---- Reading (slots 0 to 9 keep their last player's values until reused) ----------------------

/// Number of remote players in the table.
int32_t NetPlayerCount();
/// Name of the player in `slot`; "" for a slot outside 0 to 9.
EngineString NetPlayerName(int32_t slot);
/// Host name (address) of the player in `slot`.
EngineString NetPlayerAddress(int32_t slot);
/// Number of text lines received from the player in `slot`.
int32_t NetPlayerTextCount(int32_t slot);
/// Text line `k` from the player in `slot`, or "".
EngineString NetPlayerText(int32_t slot, int32_t k);
/// Number of vectors in the last batch from the player in `slot`.
int32_t NetPlayerVectorCount(int32_t slot);
/// Vector `k` from the player in `slot`, or (-1, -1, -1).
NetVector NetPlayerVector(int32_t slot, int32_t k);
/// Number of blocks in the last batch from the player in `slot`.
int32_t NetPlayerBlockCount(int32_t slot);
/// Block `k` from the player in `slot`, or 64 zero bytes.
NetBlock NetPlayerBlock(int32_t slot, int32_t k);
/// The last data block from the player in `slot` (valid until the next UpdateNetwork), or null.
const void* NetPlayerData(int32_t slot);
/// Length in bytes of NetPlayerData(slot); 0 when there is none.
int32_t NetPlayerDataSize(int32_t slot);
/// The session port (2701 once networking has started).
int32_t NetPort();
/// Seconds since the last ping cycle.
float NetPingTimer();
/// Seconds between ping cycles (10).
float NetPingInterval();

/// @}
