// Method-table patching for the call counter. A virtual method's slot is read from its member
// pointer (GCC's member pointers hold 1 + the slot's byte offset for a virtual method), so no
// slot number is written down by hand. The table lives in the runtime's read-only data, so its
// page is made writable first.
#include "device_call_counter.h"

#include <windows.h>

#include <cstring>

namespace {

// Replaces chosen entries of a Direct3D 9 device's method table with functions that add one to a
// shared counter and then forward to the saved original. StartCountingDeviceCalls makes the table
// writable, and then Patch runs once per method, saving the original pointer before it overwrites
// the slot. From then on a call made through the table lands in a Counting function, which raises
// calls and returns the device's own result. DeviceCallCount reads the running total, which is
// never reset, so a caller measures a stretch of work by subtracting two readings.
uint64_t calls = 0;

// Gives the index of a virtual method in the table. In a 32-bit build a method at byte offset 228
// is held as 229, and (229 - 1) / 4 gives slot 57. A non-virtual method would hold a plain code
// address here and yield a meaningless index, so pass only virtual ones.
template <typename Method>
size_t SlotOf(Method method) {
    uintptr_t encoded = 0;
    // A member pointer can't be cast to an integer, so its bytes are copied. It is wider than one
    // word under GCC, and only the first word, which holds the encoded offset, is taken.
    std::memcpy(&encoded, &method, sizeof encoded);
    return (encoded - 1) / sizeof(void*);
}

// Each counted method: the device's own function, and a stand-in that counts and calls it.
HRESULT(__stdcall* ownSetRenderState)(IDirect3DDevice9*, D3DRENDERSTATETYPE a, DWORD b) = nullptr;
// The device arrives as an explicit first parameter because a COM method receives its object that
// way. Calling convention and parameter list must match the real method exactly, since callers
// reach this function through the table believing it is that method.
HRESULT __stdcall CountingSetRenderState(IDirect3DDevice9* self, D3DRENDERSTATETYPE a, DWORD b) {
    // Counted before forwarding and whatever the result, so a call the device rejects still adds
    // one.
    ++calls;
    return ownSetRenderState(self, a, b);
}

HRESULT(__stdcall* ownSetTextureStageState)
(IDirect3DDevice9*, DWORD a, D3DTEXTURESTAGESTATETYPE b, DWORD c) = nullptr;
HRESULT __stdcall CountingSetTextureStageState(IDirect3DDevice9* self, DWORD a,
                                               D3DTEXTURESTAGESTATETYPE b, DWORD c) {
    ++calls;
    return ownSetTextureStageState(self, a, b, c);
}

HRESULT(__stdcall* ownSetSamplerState)
(IDirect3DDevice9*, DWORD a, D3DSAMPLERSTATETYPE b, DWORD c) = nullptr;
HRESULT __stdcall CountingSetSamplerState(IDirect3DDevice9* self, DWORD a, D3DSAMPLERSTATETYPE b,
                                          DWORD c) {
    ++calls;
    return ownSetSamplerState(self, a, b, c);
}

HRESULT(__stdcall* ownSetTexture)(IDirect3DDevice9*, DWORD a, IDirect3DBaseTexture9* b) = nullptr;
// Unbinding a texture by passing null counts like any other call.
HRESULT __stdcall CountingSetTexture(IDirect3DDevice9* self, DWORD a, IDirect3DBaseTexture9* b) {
    ++calls;
    return ownSetTexture(self, a, b);
}

HRESULT(__stdcall* ownSetTransform)
(IDirect3DDevice9*, D3DTRANSFORMSTATETYPE a, const D3DMATRIX* b) = nullptr;
// The matrix pointer is handed on untouched, so the device sees exactly what the caller passed.
HRESULT __stdcall CountingSetTransform(IDirect3DDevice9* self, D3DTRANSFORMSTATETYPE a,
                                       const D3DMATRIX* b) {
    ++calls;
    return ownSetTransform(self, a, b);
}

HRESULT(__stdcall* ownSetMaterial)(IDirect3DDevice9*, const D3DMATERIAL9* a) = nullptr;
HRESULT __stdcall CountingSetMaterial(IDirect3DDevice9* self, const D3DMATERIAL9* a) {
    ++calls;
    return ownSetMaterial(self, a);
}

HRESULT(__stdcall* ownSetFVF)(IDirect3DDevice9*, DWORD a) = nullptr;
HRESULT __stdcall CountingSetFVF(IDirect3DDevice9* self, DWORD a) {
    ++calls;
    return ownSetFVF(self, a);
}

HRESULT(__stdcall* ownSetStreamSource)
(IDirect3DDevice9*, UINT a, IDirect3DVertexBuffer9* b, UINT c, UINT d) = nullptr;
HRESULT __stdcall CountingSetStreamSource(IDirect3DDevice9* self, UINT a, IDirect3DVertexBuffer9* b,
                                          UINT c, UINT d) {
    ++calls;
    return ownSetStreamSource(self, a, b, c, d);
}

HRESULT(__stdcall* ownSetIndices)(IDirect3DDevice9*, IDirect3DIndexBuffer9* a) = nullptr;
HRESULT __stdcall CountingSetIndices(IDirect3DDevice9* self, IDirect3DIndexBuffer9* a) {
    ++calls;
    return ownSetIndices(self, a);
}

HRESULT(__stdcall* ownDrawIndexedPrimitive)
(IDirect3DDevice9*, D3DPRIMITIVETYPE a, INT b, UINT c, UINT d, UINT e, UINT f) = nullptr;
// One call adds one, however many triangles it draws, so the total measures calls and not
// geometry.
HRESULT __stdcall CountingDrawIndexedPrimitive(IDirect3DDevice9* self, D3DPRIMITIVETYPE a, INT b,
                                               UINT c, UINT d, UINT e, UINT f) {
    ++calls;
    return ownDrawIndexedPrimitive(self, a, b, c, d, e, f);
}

HRESULT(__stdcall* ownDrawPrimitive)
(IDirect3DDevice9*, D3DPRIMITIVETYPE a, UINT b, UINT c) = nullptr;
HRESULT __stdcall CountingDrawPrimitive(IDirect3DDevice9* self, D3DPRIMITIVETYPE a, UINT b,
                                        UINT c) {
    ++calls;
    return ownDrawPrimitive(self, a, b, c);
}

HRESULT(__stdcall* ownDrawPrimitiveUP)
(IDirect3DDevice9*, D3DPRIMITIVETYPE a, UINT b, const void* c, UINT d) = nullptr;
HRESULT __stdcall CountingDrawPrimitiveUP(IDirect3DDevice9* self, D3DPRIMITIVETYPE a, UINT b,
                                          const void* c, UINT d) {
    ++calls;
    return ownDrawPrimitiveUP(self, a, b, c, d);
}

HRESULT(__stdcall* ownLightEnable)(IDirect3DDevice9*, DWORD a, BOOL b) = nullptr;
HRESULT __stdcall CountingLightEnable(IDirect3DDevice9* self, DWORD a, BOOL b) {
    ++calls;
    return ownLightEnable(self, a, b);
}

HRESULT(__stdcall* ownSetLight)(IDirect3DDevice9*, DWORD a, const D3DLIGHT9* b) = nullptr;
HRESULT __stdcall CountingSetLight(IDirect3DDevice9* self, DWORD a, const D3DLIGHT9* b) {
    ++calls;
    return ownSetLight(self, a, b);
}

template <typename Method, typename Function>
void Patch(void** table, Method method, Function* own, Function counting) {
    // A reference to the table entry itself, so the assignment below changes the table and not a
    // local copy.
    void*& slot = table[SlotOf(method)];
    *own = reinterpret_cast<Function>(slot);
    // Must come after the original is saved. In the other order own would hold the counting
    // function, which would then call itself without end. Patching the same table twice would do
    // the same.
    slot = reinterpret_cast<void*>(counting);
}

}  // namespace

// Returns false before any slot is changed if the pages can't be made writable, and otherwise
// patches every counted method. The device must not be null, as its first word is read straight
// away.
bool StartCountingDeviceCalls(IDirect3DDevice9* device) {
    // A COM object begins with a pointer to its method table, so reading the object's first word
    // gives the array of function pointers.
    void** table = *reinterpret_cast<void***>(device);
    // Every slot up to the last counted method's lies in the pages made writable.
    const size_t span = 120 * sizeof(void*);
    // VirtualProtect fails unless it is given somewhere to store the previous protection.
    DWORD old = 0;
    if (!VirtualProtect(table, span, PAGE_READWRITE, &old)) return false;
    Patch(table, &IDirect3DDevice9::SetRenderState, &ownSetRenderState, &CountingSetRenderState);
    Patch(table, &IDirect3DDevice9::SetTextureStageState, &ownSetTextureStageState,
          &CountingSetTextureStageState);
    Patch(table, &IDirect3DDevice9::SetSamplerState, &ownSetSamplerState, &CountingSetSamplerState);
    Patch(table, &IDirect3DDevice9::SetTexture, &ownSetTexture, &CountingSetTexture);
    Patch(table, &IDirect3DDevice9::SetTransform, &ownSetTransform, &CountingSetTransform);
    Patch(table, &IDirect3DDevice9::SetMaterial, &ownSetMaterial, &CountingSetMaterial);
    Patch(table, &IDirect3DDevice9::SetFVF, &ownSetFVF, &CountingSetFVF);
    Patch(table, &IDirect3DDevice9::SetStreamSource, &ownSetStreamSource, &CountingSetStreamSource);
    Patch(table, &IDirect3DDevice9::SetIndices, &ownSetIndices, &CountingSetIndices);
    Patch(table, &IDirect3DDevice9::DrawIndexedPrimitive, &ownDrawIndexedPrimitive,
          &CountingDrawIndexedPrimitive);
    Patch(table, &IDirect3DDevice9::DrawPrimitive, &ownDrawPrimitive, &CountingDrawPrimitive);
    Patch(table, &IDirect3DDevice9::DrawPrimitiveUP, &ownDrawPrimitiveUP, &CountingDrawPrimitiveUP);
    Patch(table, &IDirect3DDevice9::LightEnable, &ownLightEnable, &CountingLightEnable);
    Patch(table, &IDirect3DDevice9::SetLight, &ownSetLight, &CountingSetLight);
    return true;
}

uint64_t DeviceCallCount() {
    return calls;
}
