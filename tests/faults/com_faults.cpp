// The record of calls, failures and objects behind com_faults.h, and the Direct3D 9 method-table
// wrappers (DirectSound, DirectInput, DirectShow and DirectPlay have files of their own). Every
// object of one class shares one table in the platform's DLL, so replacing an entry there (the page
// made writable for the swap, its protection put back after) reaches every call the library makes
// through that interface, D3DX's own calls included, while the library is compiled and linked
// exactly as in a release build: nothing in it knows the wrappers exist. Compiled as C interfaces
// so each table is a struct with named entries and no slot number is written by hand.
#define CINTERFACE
#define COBJMACROS
#include "faults/com_faults.h"
#include "faults/com_table.h"

#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

// One record shared by the wrappers and by the query functions below, its fields read and written
// under lock. StartFaultRun resets it except for paused, which only PauseComFaults changes.
struct FaultState {
    // Recursive because SurfaceRelease holds it while calling Forget, which takes it again on the
    // same thread.
    std::recursive_mutex lock;  // DirectSound calls may come from another thread
    bool paused = false;
    // Searched from the front for each counted call; the first entry that covers the call decides.
    std::vector<ScheduledFault> schedule;
    // Counts by call name, the first call being number 1. A name that was not called has no entry.
    std::map<std::string, uint32_t> calls;
    std::vector<std::string> injected;
    // A copy of calls taken at the first injected failure, with the failing call already counted
    // in it.
    std::map<std::string, uint32_t> callsAtFirstFailure;
    std::map<void*, std::string> live;  // object -> kind
    std::map<void*, void*> levels;      // a texture's level surface -> the texture
    // Set when a scheduled failure is D3DERR_DEVICELOST, and cleared by a Reset that succeeds or
    // by a new run.
    bool lost = false;
    bool waitingForDevice = false;  // nothing counts before the first CreateDevice
};

// Built on first use, so it exists however early a wrapper is called. The reference comes back
// unlocked; callers take the lock themselves.
FaultState& State() {
    static FaultState state;
    return state;
}

// Counts the call and returns the failure scheduled for it, or S_OK to let it through.
HRESULT Decide(const char* call) {
    FaultState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Leaving before the count keeps paused calls from shifting the numbers the schedule refers
    // to.
    if (s.paused) return S_OK;
    if (s.waitingForDevice) {
        // The first CreateDevice ends the wait and then goes on to be counted itself, so it is
        // number 1 and can be made to fail.
        if (std::strcmp(call, "CreateDevice") != 0) return S_OK;
        s.waitingForDevice = false;
    }
    // Counted before the schedule is searched, so calls that are made to fail are in the totals as
    // well.
    const uint32_t n = ++s.calls[call];
    for (const ScheduledFault& fault : s.schedule) {
        // The range is half open: with first 3 and count 2, calls 3 and 4 fail and call 5 goes
        // through.
        if (fault.call != call || n < fault.first || n >= fault.first + fault.count) continue;
        if (s.injected.empty()) s.callsAtFirstFailure = s.calls;
        // The entry joins name and number, for example "Present#3" for the third Present of the
        // run.
        s.injected.push_back(std::string(call) + "#" + std::to_string(n));
        // The loss outlives this one call: from here on Lost() makes Present and
        // TestCooperativeLevel answer as a lost device, whichever call the loss was scheduled on.
        if (fault.result == D3DERR_DEVICELOST) s.lost = true;
        return fault.result;
    }
    return S_OK;
}

// A pause hides the loss without ending it, so the real device answers meanwhile and the loss is
// back when the pause ends.
bool Lost() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().lost && !State().paused;
}

// Assigning by address replaces an older entry if the platform hands out the same address again.
// Objects made during a pause are not recorded.
void Track(void* object, const char* kind) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    if (!State().paused) State().live[object] = kind;
}

// A last Release: the object and every level surface pointing at it are gone.
void Forget(void* object) {
    FaultState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Erasing a missing key does nothing, so objects made during a pause or before the run began
    // can be released without a check.
    s.live.erase(object);
    // The whole map is walked because one texture can have several level surfaces, all with the
    // same value. erase returns the next iterator, which keeps the walk valid.
    for (auto it = s.levels.begin(); it != s.levels.end();)
        it = it->second == object ? s.levels.erase(it) : std::next(it);
}

// The originals, one per wrapped entry.
struct Originals {
    // Taking the types from the method tables keeps signature and calling convention identical to
    // the entry replaced. One pointer per method is enough because objects of a class share their
    // table; each is null until Replace fills it.
    decltype(IDirect3D9Vtbl::CreateDevice) createDevice = nullptr;
    decltype(IDirect3DDevice9Vtbl::TestCooperativeLevel) testCooperativeLevel = nullptr;
    decltype(IDirect3DDevice9Vtbl::Reset) reset = nullptr;
    decltype(IDirect3DDevice9Vtbl::Present) present = nullptr;
    decltype(IDirect3DDevice9Vtbl::CreateTexture) createTexture = nullptr;
    decltype(IDirect3DDevice9Vtbl::CreateVertexBuffer) createVertexBuffer = nullptr;
    decltype(IDirect3DDevice9Vtbl::CreateIndexBuffer) createIndexBuffer = nullptr;
    decltype(IDirect3DDevice9Vtbl::CreateRenderTarget) createRenderTarget = nullptr;
    decltype(IDirect3DDevice9Vtbl::CreateDepthStencilSurface) createDepthStencil = nullptr;
    decltype(IDirect3DDevice9Vtbl::CreateOffscreenPlainSurface) createOffscreen = nullptr;
    decltype(IDirect3DTexture9Vtbl::GetSurfaceLevel) getSurfaceLevel = nullptr;
    decltype(IDirect3DSurface9Vtbl::Release) surfaceRelease = nullptr;
};

// Wrappers must forward through these pointers. A call through the object's own table would land
// in the wrapper again and never end.
Originals original;

// ---- Created objects: their classes' tables are wrapped as the first one appears ----------

ULONG STDMETHODCALLTYPE SurfaceRelease(IDirect3DSurface9* self) {
    // The real Release runs first because only its return value tells whether this was the last
    // reference. After a 0 the object is gone, and self serves as a map key only.
    const ULONG left = original.surfaceRelease(self);
    if (left == 0) {
        FaultState& s = State();
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        // A level surface's count is its texture's: the last one ends the texture.
        const auto level = s.levels.find(self);
        // Forget receives the texture's address by value, so it may erase the very entry level
        // points to; level is not used after this.
        if (level != s.levels.end()) Forget(level->second);
        // Covers surfaces made on their own, such as render targets. For a level surface the call
        // above has removed its entry, and this one finds nothing.
        Forget(self);
    }
    return left;
}

// Reached from GetSurfaceLevel and TrackSurface, so it runs again for tables already wrapped. The
// saved Release has to remain the platform's own, or SurfaceRelease would call itself. Release has
// a wrapper of its own here because the end of a level surface must also end its texture's record.
void WrapSurface(IDirect3DSurface9* surface) {
    Replace(surface->lpVtbl, &IDirect3DSurface9Vtbl::Release, &SurfaceRelease,
            &original.surfaceRelease);
    WrapPlain<&IDirect3DSurface9Vtbl::LockRect>(surface->lpVtbl, "IDirect3DSurface9::LockRect");
}

HRESULT STDMETHODCALLTYPE GetSurfaceLevel(IDirect3DTexture9* self, UINT level,
                                          IDirect3DSurface9** surface) {
    // Passed on without Decide, so this call is neither counted nor made to fail; it is wrapped
    // only to learn which texture a surface belongs to.
    const HRESULT result = original.getSurfaceLevel(self, level, surface);
    if (SUCCEEDED(result) && *surface) {
        WrapSurface(*surface);
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        // Level surfaces go into levels and not into live, so a leak shows up as the texture that
        // owns them and not twice.
        State().levels[*surface] = self;
    }
    return result;
}

void WrapTexture(IDirect3DTexture9* texture) {
    WrapRelease<&IDirect3DTexture9Vtbl::Release>(texture->lpVtbl);
    // D3DX's loaders lock what they fill as well; a refusal there reaches the library as the
    // loader's own failure, which the import wrappers fail directly: only the program's locks.
    WrapPlain<&IDirect3DTexture9Vtbl::LockRect>(texture->lpVtbl, "IDirect3DTexture9::LockRect");
    // Wrapped as soon as a texture exists, so the link from surface to texture is recorded before
    // a level surface can be released.
    Replace(texture->lpVtbl, &IDirect3DTexture9Vtbl::GetSurfaceLevel, &GetSurfaceLevel,
            &original.getSurfaceLevel);
}

// ---- The device ----------------------------------------------------------------------------

// While a scheduled loss waits for Reset the device answers as a lost one does.
HRESULT STDMETHODCALLTYPE TestCooperativeLevel(IDirect3DDevice9* self) {
    // The schedule is asked before the lost state: a call scheduled to fail gives exactly its own
    // result, and only the later ones fall through to the general answer.
    const HRESULT injected = Decide("TestCooperativeLevel");
    if (FAILED(injected)) return injected;
    // D3DERR_DEVICENOTRESET tells the caller that Reset can be tried now; D3DERR_DEVICELOST would
    // tell it to go on waiting.
    if (Lost()) return D3DERR_DEVICENOTRESET;
    return original.testCooperativeLevel(self);
}

HRESULT STDMETHODCALLTYPE Reset(IDirect3DDevice9* self, D3DPRESENT_PARAMETERS* parameters) {
    const HRESULT injected = Decide("Reset");
    // A Reset made to fail returns before the flag is touched, so the device stays lost and the
    // caller has to try again.
    if (FAILED(injected)) return injected;
    const HRESULT result = original.reset(self, parameters);
    // Only a Reset that the real device accepted ends the loss; a real failure leaves it pending
    // too.
    if (SUCCEEDED(result)) {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().lost = false;
    }
    return result;
}

HRESULT STDMETHODCALLTYPE Present(IDirect3DDevice9* self, const RECT* source,
                                  const RECT* destination, HWND window, const RGNDATA* dirty) {
    const HRESULT injected = Decide("Present");
    if (FAILED(injected)) return injected;
    // Presents during a pending loss are refused here without reaching the device. They are
    // counted by Decide but do not appear in injected, which lists scheduled failures only.
    if (Lost()) return D3DERR_DEVICELOST;
    return original.present(self, source, destination, window, dirty);
}

HRESULT STDMETHODCALLTYPE CreateTexture(IDirect3DDevice9* self, UINT width, UINT height,
                                        UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DTexture9** texture, HANDLE* shared) {
    const HRESULT injected = Decide("CreateTexture");
    // The pattern of all the creating wrappers: a scheduled failure returns before the real call,
    // so nothing is made and the caller's pointer is not written.
    if (FAILED(injected)) return injected;
    const HRESULT result =
        original.createTexture(self, width, height, levels, usage, format, pool, texture, shared);
    if (SUCCEEDED(result) && *texture) {
        // The texture's table can be reached only through a texture, so it is wrapped here, before
        // the caller gets the object and can lock or release it.
        WrapTexture(*texture);
        Track(*texture, "texture");
    }
    return result;
}

HRESULT STDMETHODCALLTYPE CreateVertexBuffer(IDirect3DDevice9* self, UINT length, DWORD usage,
                                             DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
    const HRESULT injected = Decide("CreateVertexBuffer");
    if (FAILED(injected)) return injected;
    const HRESULT result =
        original.createVertexBuffer(self, length, usage, fvf, pool, buffer, shared);
    if (SUCCEEDED(result) && *buffer) {
        WrapRelease<&IDirect3DVertexBuffer9Vtbl::Release>((*buffer)->lpVtbl);
        // Counted on each call, unlike LockRect on textures and surfaces, which uses the default
        // counting.
        WrapPlain<&IDirect3DVertexBuffer9Vtbl::Lock, Counting::EveryCall>(
            (*buffer)->lpVtbl, "IDirect3DVertexBuffer9::Lock");
        Track(*buffer, "vertex buffer");
    }
    return result;
}

HRESULT STDMETHODCALLTYPE CreateIndexBuffer(IDirect3DDevice9* self, UINT length, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
    const HRESULT injected = Decide("CreateIndexBuffer");
    if (FAILED(injected)) return injected;
    const HRESULT result =
        original.createIndexBuffer(self, length, usage, format, pool, buffer, shared);
    if (SUCCEEDED(result) && *buffer) {
        // Index buffers have an interface and table of their own, so wrapping vertex buffers does
        // not cover them.
        WrapRelease<&IDirect3DIndexBuffer9Vtbl::Release>((*buffer)->lpVtbl);
        WrapPlain<&IDirect3DIndexBuffer9Vtbl::Lock, Counting::EveryCall>(
            (*buffer)->lpVtbl, "IDirect3DIndexBuffer9::Lock");
        Track(*buffer, "index buffer");
    }
    return result;
}

// The common end of the three surface makers. The result is tested first, so the pointer is read
// only after a success.
void TrackSurface(HRESULT result, IDirect3DSurface9** surface) {
    if (FAILED(result) || !*surface) return;
    WrapSurface(*surface);
    Track(*surface, "surface");
}

HRESULT STDMETHODCALLTYPE CreateRenderTarget(IDirect3DDevice9* self, UINT width, UINT height,
                                             D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                             DWORD quality, WINBOOL lockable,
                                             IDirect3DSurface9** surface, HANDLE* shared) {
    const HRESULT injected = Decide("CreateRenderTarget");
    if (FAILED(injected)) return injected;
    const HRESULT result = original.createRenderTarget(self, width, height, format, multisample,
                                                       quality, lockable, surface, shared);
    // The result is returned unchanged; TrackSurface only looks at it.
    TrackSurface(result, surface);
    return result;
}

HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(IDirect3DDevice9* self, UINT width, UINT height,
                                                    D3DFORMAT format,
                                                    D3DMULTISAMPLE_TYPE multisample, DWORD quality,
                                                    WINBOOL discard, IDirect3DSurface9** surface,
                                                    HANDLE* shared) {
    const HRESULT injected = Decide("CreateDepthStencilSurface");
    // The scheduled name is the full method name, although the saved pointer is called
    // createDepthStencil.
    if (FAILED(injected)) return injected;
    const HRESULT result = original.createDepthStencil(self, width, height, format, multisample,
                                                       quality, discard, surface, shared);
    TrackSurface(result, surface);
    return result;
}

HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(IDirect3DDevice9* self, UINT width,
                                                      UINT height, D3DFORMAT format, D3DPOOL pool,
                                                      IDirect3DSurface9** surface, HANDLE* shared) {
    const HRESULT injected = Decide("CreateOffscreenPlainSurface");
    if (FAILED(injected)) return injected;
    const HRESULT result =
        original.createOffscreen(self, width, height, format, pool, surface, shared);
    TrackSurface(result, surface);
    return result;
}

// Device methods that make nothing and only fail on schedule. D3DX asks the device too (the
// display mode while making a font, the back buffer): only the program's own queries and state
// calls count. The drawing calls D3DX's sprite and font make for the program count as the
// program's own, as the frame they draw is.
#define ARDELIX_WRAP_PLAIN(method) WrapPlain<&IDirect3DDevice9Vtbl::method>(table, #method)
// #method turns the method's name into the string used for counting, so entry and name cannot
// drift apart. Both macros expect a variable called table where they are used.
#define ARDELIX_WRAP_EVERY_CALL(method) \
    WrapPlain<&IDirect3DDevice9Vtbl::method, Counting::EveryCall>(table, #method)

// Runs after each successful CreateDevice. Methods that only need counting and failing go through
// the two macros; those that keep track of the loss or of new objects have functions above and are
// put in with Replace.
void WrapDevice(IDirect3DDevice9* device) {
    const IDirect3DDevice9Vtbl* table = device->lpVtbl;
    using T = IDirect3DDevice9Vtbl;
    ARDELIX_WRAP_PLAIN(SetViewport);
    ARDELIX_WRAP_PLAIN(SetSamplerState);
    ARDELIX_WRAP_PLAIN(SetTextureStageState);
    ARDELIX_WRAP_PLAIN(LightEnable);
    ARDELIX_WRAP_PLAIN(SetLight);
    ARDELIX_WRAP_PLAIN(GetDeviceCaps);
    ARDELIX_WRAP_PLAIN(GetDisplayMode);
    ARDELIX_WRAP_PLAIN(GetBackBuffer);
    ARDELIX_WRAP_EVERY_CALL(GetRenderTargetData);
    ARDELIX_WRAP_EVERY_CALL(StretchRect);
    ARDELIX_WRAP_EVERY_CALL(SetRenderTarget);
    ARDELIX_WRAP_EVERY_CALL(BeginScene);
    ARDELIX_WRAP_EVERY_CALL(EndScene);
    ARDELIX_WRAP_EVERY_CALL(Clear);
    ARDELIX_WRAP_EVERY_CALL(SetRenderState);
    ARDELIX_WRAP_EVERY_CALL(SetTexture);
    ARDELIX_WRAP_EVERY_CALL(DrawPrimitive);
    ARDELIX_WRAP_EVERY_CALL(DrawIndexedPrimitive);
    ARDELIX_WRAP_EVERY_CALL(DrawPrimitiveUP);
    WrapRelease<&T::Release>(table);
    // From here on each entry has a function with extra work: the first three deal with the lost
    // state, the others wrap and record what they create.
    Replace(table, &T::TestCooperativeLevel, &TestCooperativeLevel, &original.testCooperativeLevel);
    Replace(table, &T::Reset, &Reset, &original.reset);
    Replace(table, &T::Present, &Present, &original.present);
    Replace(table, &T::CreateTexture, &CreateTexture, &original.createTexture);
    Replace(table, &T::CreateVertexBuffer, &CreateVertexBuffer, &original.createVertexBuffer);
    Replace(table, &T::CreateIndexBuffer, &CreateIndexBuffer, &original.createIndexBuffer);
    Replace(table, &T::CreateRenderTarget, &CreateRenderTarget, &original.createRenderTarget);
    Replace(table, &T::CreateDepthStencilSurface, &CreateDepthStencilSurface,
            &original.createDepthStencil);
    Replace(table, &T::CreateOffscreenPlainSurface, &CreateOffscreenPlainSurface,
            &original.createOffscreen);
}

#undef ARDELIX_WRAP_PLAIN
#undef ARDELIX_WRAP_EVERY_CALL

// The start of the chain: the device's table becomes reachable only once a device exists, so it is
// wrapped here, and the device's own creating methods then wrap textures, buffers and surfaces in
// the same way.
HRESULT STDMETHODCALLTYPE CreateDevice(IDirect3D9* self, UINT adapter, D3DDEVTYPE type, HWND window,
                                       DWORD flags, D3DPRESENT_PARAMETERS* parameters,
                                       IDirect3DDevice9** device) {
    const HRESULT injected = Decide("CreateDevice");
    if (FAILED(injected)) return injected;
    const HRESULT result =
        original.createDevice(self, adapter, type, window, flags, parameters, device);
    if (SUCCEEDED(result) && *device) {
        WrapDevice(*device);
        Track(*device, "device");
    }
    return result;
}

}  // namespace

// Track sits in the unnamed namespace and cannot be called from other files; this passes the call
// on, with the same rule that nothing is recorded during a pause.
void TrackComObject(void* object, const char* kind) {
    Track(object, kind);
}

// Meant for the last Release only: the object leaves the list at once, whatever references remain.
void ForgetComObject(void* object) {
    Forget(object);
}

// Must run before the library creates its device, because a device made earlier does not pass
// through the CreateDevice wrapper, which wraps the device's table.
void InstallComFaults() {
    // This object is made only to reach the table. Releasing it does not undo the change, since
    // the table belongs to the DLL and not to the object. If it cannot be made, the other
    // installers still run.
    if (IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION)) {
        Replace(d3d->lpVtbl, &IDirect3D9Vtbl::CreateDevice, &CreateDevice, &original.createDevice);
        IDirect3D9_Release(d3d);
    }
    InstallSoundFaults();
    InstallInputFaults();
    InstallGraphFaults();
    InstallDirectPlayFaults();
}

// Starts from zero so that call numbers in the schedule count from here. With fromFirstDevice set,
// calls before the first CreateDevice are let through uncounted.
void StartFaultRun(const std::vector<ScheduledFault>& schedule, bool fromFirstDevice) {
    FaultState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.waitingForDevice = fromFirstDevice;
    s.schedule = schedule;
    s.calls.clear();
    s.injected.clear();
    s.callsAtFirstFailure.clear();
    // Objects still alive from before drop out of the record, so LiveComObjects reports only what
    // was made since this call.
    s.live.clear();
    s.levels.clear();
    s.lost = false;
}

// Asking is also counting: a wrapper must call this once for each intercepted call, or later
// numbers in the schedule would be off.
int32_t ScheduledResult(const char* call) {
    return Decide(call);
}

bool ComFaultsPaused() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().paused;
}

// A plain flag and not a counter: one call with false ends the pause, however many calls with true
// came before.
void PauseComFaults(bool paused) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().paused = paused;
}

// Returns a copy made under the lock, so the caller can read it while other threads go on
// counting.
std::map<std::string, uint32_t> FaultRunCalls() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().calls;
}

// Empty as long as nothing has been made to fail in this run.
std::map<std::string, uint32_t> FaultRunCallsAtFirstFailure() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().callsAtFirstFailure;
}

std::vector<std::string> InjectedFaults() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().injected;
}

// One entry per object, so three textures left over give "texture" three times. The order follows
// the objects' addresses and can differ between runs.
std::vector<std::string> LiveComObjects() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    std::vector<std::string> kinds;
    for (const auto& [object, kind] : State().live)
        kinds.push_back(kind);
    return kinds;
}

// Reports the loss even during a pause, unlike Lost(), which the wrappers use.
bool DeviceLossPending() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().lost;
}

// The names a schedule can use. They must match the strings given to Decide and WrapPlain letter
// for letter, because the schedule is compared by text; a new wrapper needs its name here as well.
// The list is built once, on the first call.
const std::vector<std::string>& WrappedCalls() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"CreateDevice",
                                        "TestCooperativeLevel",
                                        "Reset",
                                        "Present",
                                        "CreateTexture",
                                        "CreateVertexBuffer",
                                        "CreateIndexBuffer",
                                        "CreateRenderTarget",
                                        "CreateDepthStencilSurface",
                                        "CreateOffscreenPlainSurface",
                                        "GetRenderTargetData",
                                        "StretchRect",
                                        "SetRenderTarget",
                                        "BeginScene",
                                        "EndScene",
                                        "Clear",
                                        "SetRenderState",
                                        "SetTexture",
                                        "DrawPrimitive",
                                        "DrawIndexedPrimitive",
                                        "DrawPrimitiveUP",
                                        "IDirect3DTexture9::LockRect",
                                        "IDirect3DSurface9::LockRect",
                                        "IDirect3DVertexBuffer9::Lock",
                                        "IDirect3DIndexBuffer9::Lock",
                                        "SetViewport",
                                        "SetSamplerState",
                                        "SetTextureStageState",
                                        "LightEnable",
                                        "SetLight",
                                        "GetDeviceCaps",
                                        "GetDisplayMode",
                                        "GetBackBuffer"};
        // Pointers to the four lists are walked, so no list is copied before its names are
        // appended.
        for (const auto* more : {&SoundWrappedCalls(), &InputWrappedCalls(), &GraphWrappedCalls(),
                                 &DirectPlayWrappedCalls()})
            all.insert(all.end(), more->begin(), more->end());
        return all;
    }();
    return names;
}
