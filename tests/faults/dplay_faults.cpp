// The DirectPlay 8 method-table wrappers: the peer's set-up, search, sends and drops, and the
// address's service provider, each failing on schedule as the Direct3D ones of com_faults.cpp
// do. A peer is tracked from its Initialize and an address from its SetSP (both are made through
// CoCreateInstance) until their last Release. Only the program's calls count.
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <objbase.h>
#include <dplay8.h>
#include <dpaddr.h>

#include "faults/com_faults.h"
#include "faults/com_table.h"

namespace {

struct Originals {
    decltype(IDirectPlay8PeerVtbl::Release) peerRelease = nullptr;
    decltype(IDirectPlay8PeerVtbl::Initialize) initialize = nullptr;
    decltype(IDirectPlay8PeerVtbl::SetPeerInfo) setPeerInfo = nullptr;
    decltype(IDirectPlay8PeerVtbl::EnumHosts) enumHosts = nullptr;
    decltype(IDirectPlay8PeerVtbl::SendTo) sendTo = nullptr;
    decltype(IDirectPlay8PeerVtbl::DestroyPeer) destroyPeer = nullptr;
    decltype(IDirectPlay8AddressVtbl::Release) addressRelease = nullptr;
    decltype(IDirectPlay8AddressVtbl::SetSP) setSp = nullptr;
};

Originals original;

#define ARDELIX_FAIL_ON_SCHEDULE(name)                                                 \
    const HRESULT injected =                                                           \
        CalledFromProgram(__builtin_return_address(0)) ? ScheduledResult(name) : S_OK; \
    if (FAILED(injected)) return injected

ULONG STDMETHODCALLTYPE PeerRelease(IDirectPlay8Peer* self) {
    const ULONG left = original.peerRelease(self);
    if (left == 0) ForgetComObject(self);
    return left;
}

HRESULT STDMETHODCALLTYPE Initialize(IDirectPlay8Peer* self, void* context,
                                     PFNDPNMESSAGEHANDLER handler, DWORD flags) {
    TrackComObject(self, "DirectPlay peer");
    ARDELIX_FAIL_ON_SCHEDULE("IDirectPlay8Peer::Initialize");
    return original.initialize(self, context, handler, flags);
}

HRESULT STDMETHODCALLTYPE SetPeerInfo(IDirectPlay8Peer* self, const DPN_PLAYER_INFO* info,
                                      void* context, DPNHANDLE* handle, DWORD flags) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectPlay8Peer::SetPeerInfo");
    return original.setPeerInfo(self, info, context, handle, flags);
}

HRESULT STDMETHODCALLTYPE EnumHosts(IDirectPlay8Peer* self, DPN_APPLICATION_DESC* description,
                                    IDirectPlay8Address* host, IDirectPlay8Address* device,
                                    void* data, DWORD dataSize, DWORD count, DWORD retryInterval,
                                    DWORD timeOut, void* context, DPNHANDLE* handle, DWORD flags) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectPlay8Peer::EnumHosts");
    return original.enumHosts(self, description, host, device, data, dataSize, count, retryInterval,
                              timeOut, context, handle, flags);
}

HRESULT STDMETHODCALLTYPE SendTo(IDirectPlay8Peer* self, DPNID player,
                                 const DPN_BUFFER_DESC* buffers, DWORD bufferCount, DWORD timeOut,
                                 void* context, DPNHANDLE* handle, DWORD flags) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectPlay8Peer::SendTo");
    return original.sendTo(self, player, buffers, bufferCount, timeOut, context, handle, flags);
}

HRESULT STDMETHODCALLTYPE DestroyPeer(IDirectPlay8Peer* self, DPNID player, const void* data,
                                      DWORD dataSize, DWORD flags) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectPlay8Peer::DestroyPeer");
    return original.destroyPeer(self, player, data, dataSize, flags);
}

ULONG STDMETHODCALLTYPE AddressRelease(IDirectPlay8Address* self) {
    const ULONG left = original.addressRelease(self);
    if (left == 0) ForgetComObject(self);
    return left;
}

HRESULT STDMETHODCALLTYPE SetSP(IDirectPlay8Address* self, const GUID* provider) {
    if (CalledFromProgram(__builtin_return_address(0))) TrackComObject(self, "DirectPlay address");
    ARDELIX_FAIL_ON_SCHEDULE("IDirectPlay8Address::SetSP");
    return original.setSp(self, provider);
}

#undef ARDELIX_FAIL_ON_SCHEDULE

}  // namespace

void InstallDirectPlayFaults() {
    // Kept loaded for the whole run, so the wrapped tables outlive the apartment made here.
    LoadLibraryA("dpnet.dll");
    const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    IDirectPlay8Peer* peer = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IDirectPlay8Peer, reinterpret_cast<void**>(&peer))) &&
        peer) {
        using T = IDirectPlay8PeerVtbl;
        Replace(peer->lpVtbl, &T::Release, &PeerRelease, &original.peerRelease);
        Replace(peer->lpVtbl, &T::Initialize, &Initialize, &original.initialize);
        Replace(peer->lpVtbl, &T::SetPeerInfo, &SetPeerInfo, &original.setPeerInfo);
        Replace(peer->lpVtbl, &T::EnumHosts, &EnumHosts, &original.enumHosts);
        Replace(peer->lpVtbl, &T::SendTo, &SendTo, &original.sendTo);
        Replace(peer->lpVtbl, &T::DestroyPeer, &DestroyPeer, &original.destroyPeer);
        IDirectPlay8Peer_Release(peer);
    }
    IDirectPlay8Address* address = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IDirectPlay8Address, reinterpret_cast<void**>(&address))) &&
        address) {
        Replace(address->lpVtbl, &IDirectPlay8AddressVtbl::Release, &AddressRelease,
                &original.addressRelease);
        Replace(address->lpVtbl, &IDirectPlay8AddressVtbl::SetSP, &SetSP, &original.setSp);
        IDirectPlay8Address_Release(address);
    }
    if (initialised) CoUninitialize();
}

const std::vector<std::string>& DirectPlayWrappedCalls() {
    static const std::vector<std::string> names = {
        "IDirectPlay8Peer::Initialize",  "IDirectPlay8Peer::SetPeerInfo",
        "IDirectPlay8Peer::EnumHosts",   "IDirectPlay8Peer::SendTo",
        "IDirectPlay8Peer::DestroyPeer", "IDirectPlay8Address::SetSP"};
    return names;
}
