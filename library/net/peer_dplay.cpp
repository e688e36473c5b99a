// The platform's DirectPlay 8 peer behind NetPeer: the peer and device address objects (held by
// ComOwner), the TCP/IP service provider, and DirectPlay's messages translated for the module's
// handler. Names cross as UTF-16 in DirectPlay and as ANSI in NetPeer.
#include <windows.h>
#include <objbase.h>
#include <dplay8.h>
#include <dpaddr.h>

#include "net/peer_dplay.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/com_owner.h"
#include "core/failure_trace.h"

namespace {

// DirectPlay answers "still connecting" for a moment after a player appears; ask again, briefly.
constexpr int kConnectingRetries = 50;
// 50 tries of 10 ms each hold the calling thread for about half a second at most.
constexpr DWORD kConnectingRetryMilliseconds = 10;

// Text in the ANSI code page as one of DirectPlay's wide strings. A conversion the platform
// refuses is traced for function(text) and gives false: a name must not silently become empty.
bool Widen(const std::string& text, const char* function, std::wstring* out) {
    out->clear();
    // The platform call treats a length of zero as an error, so empty text is answered here as a
    // success.
    if (text.empty()) return true;
    // The first call only measures. Since the length is passed explicitly, the count has no
    // terminator in it; the wstring supplies its own.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0);
    if (n > 0) {
        out->assign(size_t(n), L'\0');
        if (MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), &(*out)[0], n) == n)
            return true;
    }
    TraceFailedCall("MultiByteToWideChar", ResultFromWin32(GetLastError()), function, text);
    out->clear();
    return false;
}

// Reads at most maxChars characters, so text without a terminator is fine as long as the caller
// passes the true bound. Null, empty and unconvertible text all give an empty string, without a
// trace line.
std::string Narrow(const WCHAR* text, size_t maxChars) {
    if (text == nullptr) return std::string();
    size_t length = 0;
    while (length < maxChars && text[length] != 0)
        ++length;
    if (length == 0) return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, int(length), &out[0], n, nullptr, nullptr);
    return out;
}

// Calls from the module go straight to the DirectPlay peer. Its messages come back through
// OnMessage on DirectPlay's own threads, and Translate turns them into NetPeerMessage calls on the
// handler.
class DPlayPeer : public NetPeer {
public:
    // The order matters: the session is closed first, then both interfaces are released, and only
    // then is COM shut down. Left to the members' own destructors, the releases would come after
    // CoUninitialize.
    ~DPlayPeer() override {
        Close();
        device.Reset();
        peer.Reset();
        if (uninitialiseCom) CoUninitialize();
    }

    bool Initialize(NetMessageHandler* messageHandler) override {
        // Stored before the peer is initialised, because the callback registered below uses it
        // without a null check.
        handler = messageHandler;
        HRESULT hr =
            CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectPlay8Peer, reinterpret_cast<void**>(peer.Receive()));
        // A COM start made here is remembered only if it succeeded, since the destructor must
        // match exactly one successful CoInitialize with one CoUninitialize.
        if (hr == CO_E_NOTINITIALIZED) {
            // Networking may start before any display mode has initialised COM on this thread.
            uninitialiseCom = SUCCEEDED(CoInitialize(nullptr));
            hr = CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IDirectPlay8Peer, reinterpret_cast<void**>(peer.Receive()));
        }
        if (FAILED(hr)) {
            TraceFailedCall("CoCreateInstance(DirectPlay8Peer)", hr, "CreatePlatformNetPeer");
            return false;
        }
        if (!MakeAddress(&device)) return false;
        // DirectPlay keeps this pointer as the callback's context, so the object must stay at the
        // same address until the peer is closed.
        hr = peer->Initialize(this, &DPlayPeer::OnMessage, 0);
        if (FAILED(hr)) {
            TraceFailedCall("IDirectPlay8Peer::Initialize", hr, "CreatePlatformNetPeer");
            device.Reset();
            peer.Reset();
            return false;
        }
        // Set only after every step has worked, so Close never calls into a peer that wasn't
        // initialised.
        initialised = true;
        return true;
    }

    bool SetPeerInfo(const std::string& name) override {
        if (!Widen(name, "HostNetSession/JoinNetSession", &localName)) return false;
        DPN_PLAYER_INFO info = {};
        info.dwSize = sizeof info;
        // This flag tells DirectPlay that the name is the only field being set.
        info.dwInfoFlags = DPNINFO_NAME;
        info.pwszName = const_cast<WCHAR*>(localName.c_str());
        // The synchronous form finishes before it returns, so there is no completion message to
        // wait for.
        return Succeeded(peer->SetPeerInfo(&info, nullptr, nullptr, DPNSETPEERINFO_SYNC),
                         "IDirectPlay8Peer::SetPeerInfo", "HostNetSession/JoinNetSession", name);
    }

    // Blocks until the search is over. Hosts that answer arrive meanwhile as
    // DPN_MSGID_ENUM_HOSTS_RESPONSE and reach the handler through Translate, so the return value
    // says only whether the search ran, not whether anything was found.
    bool EnumHosts(uint32_t port) override {
        ComOwner<IDirectPlay8Address> host, searchDevice;
        if (!MakeAddress(&host) || !MakeAddress(&searchDevice)) return false;
        DWORD portValue = port;
        // The address gets a port but no host name, which makes the TCP/IP provider search the
        // local network by broadcast.
        host->AddComponent(DPNA_KEY_PORT, &portValue, sizeof portValue, DPNA_DATATYPE_DWORD);
        DPN_APPLICATION_DESC description = ApplicationDescription();
        // The zeros for count, interval and timeout leave those choices to DirectPlay's defaults.
        return Succeeded(peer->EnumHosts(&description, host.Get(), searchDevice.Get(), nullptr, 0,
                                         0, 0, 0, nullptr, nullptr, DPNENUMHOSTS_SYNC),
                         "IDirectPlay8Peer::EnumHosts", "FindNetSessions", PortText(port));
    }

    // When hosting, the port belongs to the local device address; Connect puts it on the remote
    // host's address instead.
    bool Host(uint32_t port, const std::string& sessionName, uint32_t maxPlayers) override {
        DWORD portValue = port;
        device->AddComponent(DPNA_KEY_PORT, &portValue, sizeof portValue, DPNA_DATATYPE_DWORD);
        std::wstring name;
        if (!Widen(sessionName, "HostNetSession", &name)) return false;
        DPN_APPLICATION_DESC description = ApplicationDescription();
        // With this flag DirectPlay picks a new host when the old one leaves, and Translate passes
        // that on as HostMigrate. Without it the session would end with its host.
        description.dwFlags = DPNSESSION_MIGRATE_HOST;
        description.dwMaxPlayers = maxPlayers;
        description.pwszSessionName = const_cast<WCHAR*>(name.c_str());
        IDirectPlay8Address* devices[] = {device.Get()};
        return Succeeded(peer->Host(&description, devices, 1, nullptr, nullptr, nullptr, 0),
                         "IDirectPlay8Peer::Host", "HostNetSession", PortText(port));
    }

    // No synchronous flag is passed, so DirectPlay answers with a pending code, which counts as
    // success. True therefore means the attempt has started; DPN_MSGID_CONNECT_COMPLETE brings the
    // outcome.
    bool Connect(uint32_t port, const std::string& hostName) override {
        ComOwner<IDirectPlay8Address> host;
        if (!MakeAddress(&host)) return false;
        DWORD portValue = port;
        host->AddComponent(DPNA_KEY_PORT, &portValue, sizeof portValue, DPNA_DATATYPE_DWORD);
        std::wstring name;
        if (!Widen(hostName, "JoinNetSession", &name)) return false;
        // A string component's size is given in bytes with its terminator: a five-letter name
        // takes (5 + 1) * 2 = 12.
        host->AddComponent(DPNA_KEY_HOSTNAME, name.c_str(),
                           DWORD((name.size() + 1) * sizeof(WCHAR)), DPNA_DATATYPE_STRING);
        DPN_APPLICATION_DESC description = ApplicationDescription();
        const HRESULT hr = peer->Connect(&description, host.Get(), device.Get(), nullptr, nullptr,
                                         nullptr, 0, nullptr, nullptr, nullptr, 0);
        return Succeeded(hr, "IDirectPlay8Peer::Connect", "JoinNetSession", hostName);
    }

    // The flags go to DirectPlay unchanged. Unless they ask for a synchronous send, true means the
    // message was accepted, not that it has arrived. The cast is there because the buffer
    // descriptor has no const pointer.
    bool SendTo(NetPlayerId player, const uint8_t* data, uint32_t size, uint32_t flags) override {
        DPN_BUFFER_DESC buffer = {size, const_cast<BYTE*>(data)};
        DPNHANDLE handle = 0;
        return Succeeded(peer->SendTo(player, &buffer, 1, 0, nullptr, &handle, flags),
                         "IDirectPlay8Peer::SendTo", "UpdateNetwork", PlayerText(player));
    }

    bool DestroyPeer(NetPlayerId player) override {
        return Succeeded(peer->DestroyPeer(player, nullptr, 0, 0), "IDirectPlay8Peer::DestroyPeer",
                         "UpdateNetwork", PlayerText(player));
    }

    // Asks until DirectPlay has the data, enlarging the buffer when told to. Growing and waiting
    // draw on the same number of attempts, and details is written only on success.
    bool GetPeerInfo(NetPlayerId player, NetPlayerDetails* details) override {
        std::vector<uint8_t> buffer(sizeof(DPN_PLAYER_INFO) + 128);
        for (int attempt = 0; attempt < kConnectingRetries; ++attempt) {
            DWORD size = DWORD(buffer.size());
            auto* info = reinterpret_cast<DPN_PLAYER_INFO*>(buffer.data());
            // dwSize is the size of the structure alone, while size covers the whole buffer,
            // because DirectPlay places the name behind the structure. Both are set again on each
            // attempt, as the call changes size and growing clears the buffer.
            info->dwSize = sizeof(DPN_PLAYER_INFO);
            const HRESULT hr = peer->GetPeerInfo(player, info, &size, 0);
            // Requiring a larger size than before means each retry makes progress, and the 1 MiB
            // bound keeps an absurd answer from causing a huge allocation. Anything else falls
            // through to the failure test.
            if (hr == DPNERR_BUFFERTOOSMALL && size > buffer.size() && size < (1u << 20)) {
                buffer.assign(size, 0);
                continue;
            }
            if (hr == DPNERR_CONNECTING) {
                Sleep(kConnectingRetryMilliseconds);
                continue;
            }
            if (FAILED(hr)) return false;
            // The name lies inside the buffer DirectPlay filled; never read past it.
            const uint8_t* name = reinterpret_cast<const uint8_t*>(info->pwszName);
            const bool inside = name >= buffer.data() && name < buffer.data() + buffer.size();
            // Counts whole characters up to the end of the buffer: 7 bytes left allow 3. A null
            // pointer or one outside the buffer gives 0, and Narrow then returns an empty name.
            const size_t maxChars =
                inside ? size_t(buffer.data() + buffer.size() - name) / sizeof(WCHAR) : 0;
            details->name = Narrow(info->pwszName, maxChars);
            details->flags = info->dwPlayerFlags;
            return true;
        }
        return false;
    }

    bool GetPeerHostName(NetPlayerId player, std::string* hostName) override {
        ComOwner<IDirectPlay8Address> address;
        HRESULT hr = peer->GetPeerAddress(player, address.Receive(), 0);
        if (hr == DPNERR_INVALIDPLAYER) {
            // The local player has no peer address: use this machine's first host address.
            IDirectPlay8Address* local[1] = {nullptr};
            DWORD count = 1;
            hr = peer->GetLocalHostAddresses(local, &count, 0);
            address.Reset(SUCCEEDED(hr) && count >= 1 ? local[0] : nullptr);
        }
        if (FAILED(hr) || !address) return false;
        return ReadHostName(address.Get(), hostName);
    }

    bool GetRoundTripMilliseconds(NetPlayerId player, uint32_t* milliseconds) override {
        DPN_CONNECTION_INFO info = {};
        info.dwSize = sizeof info;
        // On failure the caller's value is left untouched, so it must look at the result before
        // using the number.
        if (FAILED(peer->GetConnectionInfo(player, &info, 0))) return false;
        *milliseconds = info.dwRoundTripLatencyMS;
        return true;
    }

    // May be called repeatedly: the flag lets the destructor call it again after the module has
    // already done so.
    void Close() override {
        if (initialised) peer->Close(0);
        initialised = false;
    }

private:
    // DirectPlay takes a plain function, so the object travels in context. For a connect request
    // S_OK also means the joiner is accepted, so here the handler supplies a reply but has no way
    // to refuse.
    static HRESULT WINAPI OnMessage(void* context, DWORD id, void* body) {
        static_cast<DPlayPeer*>(context)->Translate(id, body);
        return S_OK;
    }

    // Fills one message from the DirectPlay body and calls the handler before returning. Kinds not
    // listed are dropped. Pointers in the message hold only during that call.
    void Translate(DWORD id, void* body) {
        // The kind starts as Receive, which is why the DPN_MSGID_RECEIVE case doesn't set it.
        NetPeerMessage message{NetMessageKind::Receive};
        std::string reply;
        switch (id) {
            case DPN_MSGID_CREATE_PLAYER:
                message.kind = NetMessageKind::CreatePlayer;
                message.playerId = static_cast<DPNMSG_CREATE_PLAYER*>(body)->dpnidPlayer;
                break;
            case DPN_MSGID_DESTROY_PLAYER:
                message.kind = NetMessageKind::DestroyPlayer;
                message.playerId = static_cast<DPNMSG_DESTROY_PLAYER*>(body)->dpnidPlayer;
                break;
            case DPN_MSGID_INDICATE_CONNECT: {
                message.kind = NetMessageKind::IndicateConnect;
                message.reply = &reply;
                handler->HandleNetMessage(message);
                // DirectPlay reads the reply after we return; it lives in the peer until the next.
                Widen(reply, "HostNetSession", &replyData);
                auto* indicate = static_cast<DPNMSG_INDICATE_CONNECT*>(body);
                indicate->pvReplyData = const_cast<WCHAR*>(replyData.c_str());
                // The size is in bytes and includes the terminator. If the reply can't be
                // converted, Widen leaves replyData empty and the joiner gets 2 bytes: a valid,
                // empty string.
                indicate->dwReplyDataSize = DWORD((replyData.size() + 1) * sizeof(WCHAR));
                return;
            }
            case DPN_MSGID_CONNECT_COMPLETE: {
                auto* complete = static_cast<DPNMSG_CONNECT_COMPLETE*>(body);
                message.kind = NetMessageKind::ConnectComplete;
                // The message arrives for failed joins as well, so the handler has to check result
                // before treating itself as connected.
                message.result = SUCCEEDED(complete->hResultCode);
                // DirectPlay gives the reply's size in bytes, halved here to characters. A 12-byte
                // reply allows 6, and Narrow stops at the terminator after 5.
                message.replyText =
                    Narrow(static_cast<const WCHAR*>(complete->pvApplicationReplyData),
                           complete->dwApplicationReplyDataSize / sizeof(WCHAR));
                break;
            }
            case DPN_MSGID_HOST_MIGRATE:
                message.kind = NetMessageKind::HostMigrate;
                message.playerId = static_cast<DPNMSG_HOST_MIGRATE*>(body)->dpnidNewHost;
                break;
            case DPN_MSGID_PEER_INFO:
                message.kind = NetMessageKind::PeerInfo;
                message.playerId = static_cast<DPNMSG_PEER_INFO*>(body)->dpnidPeer;
                break;
            case DPN_MSGID_ENUM_HOSTS_RESPONSE: {
                auto* response = static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(body);
                const DPN_APPLICATION_DESC* description = response->pApplicationDescription;
                if (description == nullptr) return;
                message.kind = NetMessageKind::EnumHostsResponse;
                // The instance tells apart sessions that share a name, and lets a handler
                // recognise a host that answers more than once.
                std::memcpy(message.sessionInstance, &description->guidInstance, kNetGuidSize);
                message.sessionName = Narrow(description->pwszSessionName, 256);
                // If the sender's address is absent or can't be read, the session is still
                // reported, only without a host name from here.
                if (response->pAddressSender)
                    ReadHostName(response->pAddressSender, &message.hostName);
                break;
            }
            case DPN_MSGID_RECEIVE: {
                auto* receive = static_cast<DPNMSG_RECEIVE*>(body);
                message.playerId = receive->dpnidSender;
                // The handler gets DirectPlay's own buffer without a copy. DirectPlay takes it
                // back when the callback returns S_OK, so data needed later must be copied during
                // the call.
                message.data = receive->pReceiveData;
                message.size = receive->dwReceiveDataSize;
                break;
            }
            default:
                return;
        }
        handler->HandleNetMessage(message);
    }

    static bool MakeAddress(ComOwner<IDirectPlay8Address>* address) {
        // An address is usable only once it names a service provider, so creating it and choosing
        // TCP/IP count as one step. The && keeps SetSP from running on an object that was never
        // created.
        return Succeeded(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IDirectPlay8Address,
                                          reinterpret_cast<void**>(address->Receive())),
                         "CoCreateInstance(DirectPlay8Address)", "CreatePlatformNetPeer") &&
               Succeeded((*address)->SetSP(&CLSID_DP8SP_TCPIP), "IDirectPlay8Address::SetSP",
                         "CreatePlatformNetPeer");
    }

    // True for a success; a failure leaves its trace line.
    static bool Succeeded(HRESULT hr, const char* call, const char* function,
                          const std::string& subject = "") {
        // The trace is written here, so callers can return the result directly without reporting
        // the failure again.
        if (FAILED(hr)) TraceFailedCall(call, hr, function, subject);
        return SUCCEEDED(hr);
    }
    static std::string PortText(uint32_t port) { return std::to_string(port); }
    static std::string PlayerText(NetPlayerId player) { return "player " + std::to_string(player); }

    // Gives the host name stored in an address, retrying while DirectPlay is still connecting.
    // hostName is written only when the component exists and is a string.
    static bool ReadHostName(IDirectPlay8Address* address, std::string* hostName) {
        WCHAR name[256] = {};
        for (int attempt = 0; attempt < kConnectingRetries; ++attempt) {
            // The buffer has 512 bytes but only 510 are offered, so the last character stays zero
            // and the text is terminated whatever is written. The size is reset on each try
            // because the call overwrites it.
            DWORD size = sizeof name - sizeof(WCHAR);
            DWORD type = 0;
            const HRESULT hr = address->GetComponentByName(DPNA_KEY_HOSTNAME, name, &size, &type);
            if (hr == DPNERR_CONNECTING) {
                Sleep(kConnectingRetryMilliseconds);
                continue;
            }
            if (FAILED(hr) || type != DPNA_DATATYPE_STRING) return false;
            *hostName = Narrow(name, size / sizeof(WCHAR));
            return true;
        }
        return false;
    }

    // Searching, hosting and joining all start from this description. The shared application GUID
    // is what makes DirectPlay match only sessions of the same application.
    static DPN_APPLICATION_DESC ApplicationDescription() {
        DPN_APPLICATION_DESC description = {};
        description.dwSize = sizeof description;
        std::memcpy(&description.guidApplication, kNetApplicationGuid, kNetGuidSize);
        return description;
    }

    // Not owned: the handler must outlive this object, or at least its last callback.
    NetMessageHandler* handler = nullptr;
    ComOwner<IDirectPlay8Peer> peer;
    ComOwner<IDirectPlay8Address> device;
    // Kept as a member so that the pointer given to SetPeerInfo stays valid after that call has
    // returned.
    std::wstring localName;
    std::wstring replyData;
    bool initialised = false;
    // True only if this object started COM itself; a COM start made by other code isn't ours to
    // undo.
    bool uninitialiseCom = false;
};

}  // namespace

// The peer returned holds no DirectPlay objects yet. Initialize must succeed before the other
// calls, which use the peer pointer without checking it.
std::unique_ptr<NetPeer> CreateDirectPlayPeer() {
    return std::make_unique<DPlayPeer>();
}
