// What the method-table wrappers of every platform class share: swapping one entry of a class's
// table, and the record of the objects made through a wrapped creator. com_faults.cpp keeps the
// record; sound_faults.cpp, input_faults.cpp, graph_faults.cpp and dplay_faults.cpp wrap the
// DirectSound, DirectInput, DirectShow and DirectPlay classes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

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
