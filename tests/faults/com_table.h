// What the method-table wrappers of every platform class share: swapping one entry of a class's
// table, the record of the objects made through a wrapped creator (kept by com_faults.cpp), and
// the two wrapper shapes most entries take: a Release that ends the record of its object, and a
// method that only fails on schedule. com_faults.cpp wraps the Direct3D 9 classes;
// sound_faults.cpp, input_faults.cpp, graph_faults.cpp and dplay_faults.cpp the DirectSound,
// DirectInput, DirectShow and DirectPlay ones.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "faults/com_faults.h"

// Replaces one entry of a method table once; the original goes to *original. Every object of the
// class shares the table in the platform's DLL, so the swap reaches all of them.
template <class Table, class Entry>
void Replace(const Table* table, Entry Table::*entry, Entry wrapper, Entry* original) {
    if (*original != nullptr) return;
    Entry* slot = const_cast<Entry*>(&(table->*entry));
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *original = *slot;
    *slot = wrapper;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

// Whether a wrapped method was called from the program (the library is linked into it) rather
// than from inside the platform's DLLs, whose own calls through the same tables are not the
// library's and are neither counted nor failed. Given the wrapper's return address.
inline bool CalledFromProgram(void* returnAddress) {
    HMODULE module = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        static_cast<LPCSTR>(returnAddress), &module);
    return module == GetModuleHandleA(nullptr);
}

// An object made through a wrapped creator, alive until its last Release (Forget).
void TrackComObject(void* object, const char* kind);
void ForgetComObject(void* object);

// A Release that forgets the object at its last release: one wrapper per table entry.
template <auto Entry, class Method = decltype(Entry)>
struct ForgettingRelease;

template <auto Entry, class Table, class Self>
struct ForgettingRelease<Entry, ULONG (STDMETHODCALLTYPE* Table::*)(Self*)> {
    static inline ULONG(STDMETHODCALLTYPE* original)(Self*) = nullptr;

    static ULONG STDMETHODCALLTYPE Call(Self* self) {
        const ULONG left = original(self);
        if (left == 0) ForgetComObject(self);
        return left;
    }
};

// WrapRelease<&IDirectSoundBufferVtbl::Release>(table).
template <auto Entry, class Table>
void WrapRelease(const Table* table) {
    using Method = ForgettingRelease<Entry>;
    Replace(table, Entry, &Method::Call, &Method::original);
}

// The failure scheduled for a call made from returnAddress, or S_OK for the platform's own calls.
inline HRESULT ScheduledForProgram(void* returnAddress, const char* call) {
    return CalledFromProgram(returnAddress) ? ScheduledResult(call) : S_OK;
}

// Which calls of a wrapped method count (and may fail): most platform classes call their own
// methods through the same tables (D3DX asks the device for its display mode, the filter graph
// stops itself as it is released, the mixer works on its buffers), so only the program's do;
// DirectInput's devices are only ever called by the program.
enum class Counting { ProgramCallsOnly, EveryCall };

// A method that makes nothing and only fails on schedule (a setter, a query, a command): one
// wrapper per table entry, which counts the call under its name and returns the scheduled
// failure or passes the call on.
template <auto Entry, Counting Rule, class Method = decltype(Entry)>
struct PlainMethod;

template <auto Entry, Counting Rule, class Table, class R, class Self, class... A>
struct PlainMethod<Entry, Rule, R (STDMETHODCALLTYPE* Table::*)(Self*, A...)> {
    static inline R(STDMETHODCALLTYPE* original)(Self*, A...) = nullptr;
    static inline const char* name = nullptr;

    static R STDMETHODCALLTYPE Call(Self* self, A... arguments) {
        const HRESULT injected = Rule == Counting::EveryCall
                                     ? ScheduledResult(name)
                                     : ScheduledForProgram(__builtin_return_address(0), name);
        if (FAILED(injected)) return injected;
        return original(self, arguments...);
    }

    static void Wrap(const Table* table, const char* callName) {
        name = callName;
        Replace(table, Entry, &Call, &original);
    }
};

// WrapPlain<&IDirectSoundBufferVtbl::Play>(table, "IDirectSoundBuffer::Play").
template <auto Entry, Counting Rule = Counting::ProgramCallsOnly, class Table>
void WrapPlain(const Table* table, const char* name) {
    PlainMethod<Entry, Rule>::Wrap(table, name);
}

// Wraps DirectSound's tables (sound_faults.cpp), the DirectInput interface's and devices'
// (input_faults.cpp), the filter graph's (graph_faults.cpp) and DirectPlay 8's peer and address
// (dplay_faults.cpp); InstallComFaults calls them.
void InstallSoundFaults();
void InstallInputFaults();
void InstallGraphFaults();
void InstallDirectPlayFaults();
// The names their wrappers count calls under.
const std::vector<std::string>& SoundWrappedCalls();
const std::vector<std::string>& InputWrappedCalls();
const std::vector<std::string>& GraphWrappedCalls();
const std::vector<std::string>& DirectPlayWrappedCalls();
