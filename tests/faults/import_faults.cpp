// The import-table wrappers behind import_faults.h. The library is linked statically into the test
// program, so every platform function it calls by name goes through one entry of the program's
// import address table; repointing that entry (its page made writable for the swap) reaches every
// such call, while the library is compiled and linked exactly as in a release build. Together
// with the method-table swaps of com_faults.cpp this keeps every hook in the tests: the library
// has no test seam, nothing in a release build knows the wrappers exist.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <dinput.h>
#include <mmsystem.h>
#include <dsound.h>
#include <vfw.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "faults/com_faults.h"
#include "faults/font_faults.h"
#include "faults/import_faults.h"

namespace {

// Result: returns the scheduled HRESULT. Null: null or 0, with the error numbers set. Stream: as
// Null, and the stream (the last argument) marked failed as a real read or write error marks it.
// Socket: SOCKET_ERROR (INVALID_SOCKET for a call that makes a socket), the scheduled result's
// Winsock error number left for WSAGetLastError. Invalid: as Null, but the all-ones value the
// function fails with (INVALID_HANDLE_VALUE, INVALID_FILE_ATTRIBUTES, fseek's and ftell's -1).
// Code: a Winsock call that returns its error number itself (WSAStartup, getaddrinfo).
enum class Failure { Result, Null, Stream, Socket, Invalid, Code };

// The Win32 error number behind a result: the low word of a FACILITY_WIN32 result, else itself.
DWORD Win32Error(int32_t result) {
    const uint32_t code = uint32_t(result);
    return (code & 0xFFFF0000u) == 0x80070000u ? code & 0xFFFFu : code;
}

// What the wrapper returns instead of calling through, with the error numbers the platform
// function would leave.
template <class R>
R FailWith(Failure failure, int32_t result) {
    if (failure == Failure::Code) {
        WSASetLastError(int(Win32Error(result)));
        if constexpr (std::is_integral_v<R>) return R(Win32Error(result));
    }
    if (failure == Failure::Socket) {
        WSASetLastError(int(Win32Error(result)));
        if constexpr (std::is_pointer_v<R>) {
            return nullptr;
        } else {
            return std::is_same_v<R, SOCKET> ? R(INVALID_SOCKET) : R(SOCKET_ERROR);
        }
    }
    SetLastError(Win32Error(result));
    errno = EACCES;
    _doserrno = Win32Error(result);
    if constexpr (std::is_pointer_v<R>) {
        return failure == Failure::Invalid ? reinterpret_cast<R>(intptr_t(-1)) : nullptr;
    } else {
        return failure == Failure::Result ? R(result) : failure == Failure::Invalid ? R(-1) : R{};
    }
}

// The C runtime's error flag on the FILE a read or write was given last, as ferror reads it.
template <class... A>
void MarkStreamFailed(A... arguments) {
    using Last = std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>;
    if constexpr (std::is_same_v<Last, FILE*>) {
        std::get<sizeof...(A) - 1>(std::tie(arguments...))->_flag |= _IOERR;
    }
}

// One wrapper per imported function type and slot; Id keeps two functions of one type apart.
template <int Id, class F>
struct Hook;

template <int Id, class R, class... A>
struct Hook<Id, R(A...)> {
    using Then = void (*)(R, A...);
    static inline R (*original)(A...) = nullptr;
    static inline const char* name = nullptr;
    static inline Failure failure = Failure::Result;
    static inline Then then = nullptr;  // told of each call let through, with its result
    static R Call(A... arguments) {
        const int32_t result = ScheduledResult(name);
        if (result == 0) {
            const R returned = original(arguments...);
            if (then != nullptr) then(returned, arguments...);
            return returned;
        }
        if (failure == Failure::Stream) MarkStreamFailed(arguments...);
        return FailWith<R>(failure, result);
    }
};

struct Import {
    const char* dll;  // the DLL name's start, matched without regard to case
    const char* name;
    void* wrapper;
    void** original;
    Failure failure;
};

template <int Id, class F>
Import Entry(const char* dll, const char* name, Failure failure,
             typename Hook<Id, F>::Then then = nullptr) {
    using H = Hook<Id, F>;
    H::name = name;
    H::failure = failure;
    H::then = then;
    return {dll, name, reinterpret_cast<void*>(&H::Call), reinterpret_cast<void**>(&H::original),
            failure};
}

#define ARDELIX_IMPORT(dll, function, failure) \
    Entry<__COUNTER__, decltype(function)>(dll, #function, Failure::failure)
#define ARDELIX_IMPORT_THEN(dll, function, failure, then) \
    Entry<__COUNTER__, decltype(function)>(dll, #function, Failure::failure, then)

const std::vector<Import>& Imports() {
    static const std::vector<Import> imports = {
        ARDELIX_IMPORT("d3dx9", D3DXCreateTextureFromFileInMemoryEx, Result),
        ARDELIX_IMPORT("d3dx9", D3DXCreateTextureFromFileExA, Result),
        ARDELIX_IMPORT("d3dx9", D3DXCreateTextureFromFileA, Result),
        ARDELIX_IMPORT("d3dx9", D3DXGetImageInfoFromFileA, Result),
        ARDELIX_IMPORT("d3dx9", D3DXGetImageInfoFromFileInMemory, Result),
        ARDELIX_IMPORT("d3dx9", D3DXCreateTexture, Result),
        ARDELIX_IMPORT("d3dx9", D3DXLoadSurfaceFromSurface, Result),
        ARDELIX_IMPORT("d3dx9", D3DXSaveSurfaceToFileA, Result),
        ARDELIX_IMPORT_THEN("d3dx9", D3DXCreateFontA, Result, &PauseFaultsInsideTextDrawing),
        ARDELIX_IMPORT("d3dx9", D3DXCreateRenderToSurface, Result),
        ARDELIX_IMPORT("d3dx9", D3DXLoadMeshFromXA, Result),
        ARDELIX_IMPORT("d3dx9", D3DXComputeNormals, Result),
        ARDELIX_IMPORT("msvcrt", fopen, Null),
        ARDELIX_IMPORT("msvcrt", fread, Stream),
        ARDELIX_IMPORT("msvcrt", fwrite, Stream),
        ARDELIX_IMPORT("msvcrt", fseek, Invalid),
        ARDELIX_IMPORT("msvcrt", ftell, Invalid),
        // The files folder's own calls: folders, copies, deletions, listings, temporary names.
        ARDELIX_IMPORT("kernel32", CopyFileA, Null),
        ARDELIX_IMPORT("kernel32", CreateDirectoryA, Null),
        ARDELIX_IMPORT("kernel32", RemoveDirectoryA, Null),
        ARDELIX_IMPORT("kernel32", DeleteFileA, Null),
        ARDELIX_IMPORT("kernel32", SetCurrentDirectoryA, Null),
        ARDELIX_IMPORT("kernel32", GetTempFileNameA, Null),
        ARDELIX_IMPORT("kernel32", GetFileAttributesA, Invalid),
        ARDELIX_IMPORT("kernel32", FindFirstFileA, Invalid),
        ARDELIX_IMPORT("kernel32", FindNextFileA, Null),
        ARDELIX_IMPORT("kernel32", MultiByteToWideChar, Null),
        ARDELIX_IMPORT("gdi32", CreateCompatibleDC, Null),
        ARDELIX_IMPORT("gdi32", CreateDIBSection, Null),
        ARDELIX_IMPORT("avifil32", AVIStreamOpenFromFileA, Result),
        ARDELIX_IMPORT("avifil32", AVIStreamInfoA, Result),
        ARDELIX_IMPORT("avifil32", AVIStreamReadFormat, Result),
        ARDELIX_IMPORT("avifil32", AVIStreamGetFrameOpen, Null),
        ARDELIX_IMPORT("avifil32", AVIStreamGetFrame, Null),
        ARDELIX_IMPORT("ole32", CoCreateInstance, Result),
        ARDELIX_IMPORT("dsound", DirectSoundCreate, Result),
        ARDELIX_IMPORT("dsound", DirectSoundEnumerateA, Result),
        ARDELIX_IMPORT("dinput8", DirectInput8Create, Result),
        // The own network transport's calls that make, bind and use its sockets. The waits
        // (WSAPoll) and the search datagrams are left alone: a failed wait is tried again at once.
        ARDELIX_IMPORT("ws2_32", WSAStartup, Code),
        ARDELIX_IMPORT("ws2_32", getaddrinfo, Code),
        ARDELIX_IMPORT("ws2_32", socket, Socket),
        ARDELIX_IMPORT("ws2_32", bind, Socket),
        ARDELIX_IMPORT("ws2_32", listen, Socket),
        ARDELIX_IMPORT("ws2_32", accept, Socket),
        ARDELIX_IMPORT("ws2_32", connect, Socket),
        ARDELIX_IMPORT("ws2_32", recv, Socket),
        ARDELIX_IMPORT("ws2_32", send, Socket),
    };
    return imports;
}

#undef ARDELIX_IMPORT
#undef ARDELIX_IMPORT_THEN

const Import* FindImport(const char* dll, const char* name) {
    for (const Import& import : Imports()) {
        if (_strnicmp(dll, import.dll, std::strlen(import.dll)) == 0 &&
            std::strcmp(name, import.name) == 0)
            return &import;
    }
    return nullptr;
}

void Swap(void** slot, void* wrapper, void** original) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *original = *slot;
    *slot = wrapper;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

std::vector<std::string>& Patched() {
    static std::vector<std::string> names;
    return names;
}

// Calls visit(dll, name, address entry) for every import of the program by name.
template <class Visit>
void ForEachImport(Visit visit) {
    auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return;
    for (auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        const char* dll = reinterpret_cast<const char*>(base + descriptor->Name);
        // The names table (kept apart from the addresses the loader overwrote) says what each
        // address entry is; an import by number has no name to match.
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base + (descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk
                                                   : descriptor->FirstThunk));
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            visit(dll, reinterpret_cast<const char*>(byName->Name),
                  reinterpret_cast<void**>(&addresses->u1.Function));
        }
    }
}

}  // namespace

void InstallImportFaults() {
    if (!Patched().empty()) return;
    ForEachImport([](const char* dll, const char* name, void** slot) {
        const Import* import = FindImport(dll, name);
        if (import == nullptr || *import->original != nullptr) return;
        Swap(slot, import->wrapper, import->original);
        Patched().push_back(import->name);
    });
}

void* RedirectImport(const char* dll, const char* name, void* replacement) {
    void* replaced = nullptr;
    ForEachImport([&](const char* importDll, const char* importName, void** slot) {
        if (replaced == nullptr && _stricmp(importDll, dll) == 0 &&
            std::strcmp(importName, name) == 0)
            Swap(slot, replacement, &replaced);
    });
    return replaced;
}

const std::vector<std::string>& PatchedImports() {
    return Patched();
}

std::string ImportFailureStyle(const std::string& name) {
    for (const Import& import : Imports()) {
        if (name == import.name)
            return import.failure == Failure::Result                                      ? "result"
                   : import.failure == Failure::Socket || import.failure == Failure::Code ? "socket"
                                                                                          : "null";
    }
    return "";
}
