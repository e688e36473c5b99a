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
    decltype(IDirectPlay8PeerVtbl::Initialize) initialize = nullptr;
    decltype(IDirectPlay8AddressVtbl::SetSP) setSp = nullptr;
};

Originals original;

HRESULT STDMETHODCALLTYPE Initialize(IDirectPlay8Peer* self, void* context,
                                     PFNDPNMESSAGEHANDLER handler, DWORD flags) {
    TrackComObject(self, "DirectPlay peer");
    const HRESULT injected =
        ScheduledForProgram(__builtin_return_address(0), "IDirectPlay8Peer::Initialize");
    if (FAILED(injected)) return injected;
    return original.initialize(self, context, handler, flags);
}

HRESULT STDMETHODCALLTYPE SetSP(IDirectPlay8Address* self, const GUID* provider) {
    if (CalledFromProgram(__builtin_return_address(0))) TrackComObject(self, "DirectPlay address");
    const HRESULT injected =
        ScheduledForProgram(__builtin_return_address(0), "IDirectPlay8Address::SetSP");
    if (FAILED(injected)) return injected;
    return original.setSp(self, provider);
}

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
        WrapRelease<&T::Release>(peer->lpVtbl);
        Replace(peer->lpVtbl, &T::Initialize, &Initialize, &original.initialize);
        WrapPlain<&T::SetPeerInfo>(peer->lpVtbl, "IDirectPlay8Peer::SetPeerInfo");
        WrapPlain<&T::EnumHosts>(peer->lpVtbl, "IDirectPlay8Peer::EnumHosts");
        WrapPlain<&T::SendTo>(peer->lpVtbl, "IDirectPlay8Peer::SendTo");
        WrapPlain<&T::DestroyPeer>(peer->lpVtbl, "IDirectPlay8Peer::DestroyPeer");
        IDirectPlay8Peer_Release(peer);
    }
    IDirectPlay8Address* address = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IDirectPlay8Address, reinterpret_cast<void**>(&address))) &&
        address) {
        WrapRelease<&IDirectPlay8AddressVtbl::Release>(address->lpVtbl);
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
