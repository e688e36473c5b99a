// The small peer interface the network module is written against, shaped like the DirectPlay 8
// peer calls and messages it uses. Two implementations sit behind it on Windows (the platform's
// DirectPlay 8 and the library's own Winsock transport); tests drive the module with their own.
// Platform-free: names travel as ANSI byte strings, the implementations convert where they must.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using NetPlayerId = uint32_t;

constexpr uint32_t kNetPort = 2701;

// Player flags as the peer reports them (the values DirectPlay 8 uses).
constexpr uint32_t kNetPlayerLocal = 0x0002;
constexpr uint32_t kNetPlayerHost = 0x0004;

// Send flags (the values DirectPlay 8 uses); the own transport delivers every send in order.
constexpr uint32_t kNetSendNoComplete = 0x0001;
constexpr uint32_t kNetSendPriorityHigh = 0x0080;

// Application and session identities are GUIDs, carried as their 16 bytes in memory order.
constexpr size_t kNetGuidSize = 16;

// The application identity: sessions of other applications are neither listed nor joined.
// {A5BA003D-E085-41C8-BE03-D10E37AA31B4}, in the byte order of a GUID in memory.
constexpr uint8_t kNetApplicationGuid[kNetGuidSize] = {
    0x3D, 0x00, 0xBA, 0xA5, 0x85, 0xE0, 0xC8, 0x41, 0xBE, 0x03, 0xD1, 0x0E, 0x37, 0xAA, 0x31, 0xB4};

enum class NetMessageKind {
    CreatePlayer,       // playerId joined (the local player too)
    DestroyPlayer,      // playerId left
    IndicateConnect,    // someone asks to join this host: the handler fills `reply`
    ConnectComplete,    // our connect finished: `result` and the host's `reply` (its player name)
    HostMigrate,        // playerId is the new host
    PeerInfo,           // playerId changed its name
    EnumHostsResponse,  // a session answered the search
    Receive,            // an application message from playerId
};

struct NetPeerMessage {
    explicit NetPeerMessage(NetMessageKind kind) : kind(kind) {}
    NetMessageKind kind;
    NetPlayerId playerId = 0;
    // ConnectComplete: true when the session was joined.
    bool result = false;
    // IndicateConnect (filled by the handler) and ConnectComplete: the reply data as a name.
    std::string* reply = nullptr;
    std::string replyText;
    // EnumHostsResponse.
    uint8_t sessionInstance[kNetGuidSize] = {};
    std::string sessionName;
    std::string hostName;
    // Receive: valid only during the call.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Called on the peer's worker threads (and on the caller's thread during EnumHosts).
// Implementations never hold a lock of their own while calling it, so the handler may call back.
class NetMessageHandler {
public:
    virtual ~NetMessageHandler() = default;
    virtual void HandleNetMessage(const NetPeerMessage& message) = 0;
};

struct NetPlayerDetails {
    std::string name;
    uint32_t flags = 0;
};

class NetPeer {
public:
    virtual ~NetPeer() = default;
    virtual bool Initialize(NetMessageHandler* handler) = 0;
    // Publishes the local player's name (sent to peers we join and host).
    virtual bool SetPeerInfo(const std::string& name) = 0;
    // Searches synchronously; responses reach the handler before it returns.
    virtual bool EnumHosts(uint32_t port) = 0;
    virtual bool Host(uint32_t port, const std::string& sessionName, uint32_t maxPlayers) = 0;
    // Starts connecting; true when the request was accepted (completion is a message).
    virtual bool Connect(uint32_t port, const std::string& hostName) = 0;
    virtual bool SendTo(NetPlayerId player, const uint8_t* data, uint32_t size, uint32_t flags) = 0;
    virtual bool DestroyPeer(NetPlayerId player) = 0;
    virtual bool GetPeerInfo(NetPlayerId player, NetPlayerDetails* details) = 0;
    // The player's "hostname" address component (this machine's for the local player).
    virtual bool GetPeerHostName(NetPlayerId player, std::string* hostName) = 0;
    virtual bool GetRoundTripMilliseconds(NetPlayerId player, uint32_t* milliseconds) = 0;
    // Ends the session and stops every worker; no message arrives after it returns.
    virtual void Close() = 0;
};
