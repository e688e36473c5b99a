// Holds the failure trace's table of result names (core/result_names.h, plain numbers so it builds
// natively) against the platform headers' own macros at compile time: a mistyped number, a name
// missing from either list, or an alias that is not the code it claims fails the build.
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <dsound.h>
#include <vfw.h>
#include <vfwmsgs.h>
#include <dplay8.h>
#include <winerror.h>

#include <cstdint>

#include "core/result_names.h"

namespace {

// Runs wholly in the compiler and leaves nothing to call at run time. Three lists of macro names
// are expanded with a checking macro each, which looks the name up in the table through TableCode
// and compares the number found with the header's. Two of the lists are then expanded again as a
// sum, tying their length to the table's, and a last pass compares the table's codes with one
// another. A new table entry therefore needs a line in one of the first two lists, and a code that
// already has an entry belongs in the alias list instead.
constexpr int32_t TableCode(const char* name) {
    const ResultName* entry = FindResultNamed(name);
    // Zero stands for a name that is not in the table. The listed macros are all failure codes and
    // so never zero, which makes a missing name fail the same assertion as a wrong number.
    return entry ? static_cast<int32_t>(entry->code) : 0;
}

// Builds the HRESULT form of a Win32 error: the number in the low 16 bits, the facility above it
// and the failure bit on top. ERROR_ACCESS_DENIED, 5, becomes 0x80070005, and WSAECONNREFUSED,
// 10061, becomes 0x8007274D. There is no special case for 0, which would come out as a failure
// too, so only real error numbers belong here.
constexpr int32_t Win32Code(long error) {
    return static_cast<int32_t>((static_cast<uint32_t>(error) & 0xFFFFu) |
                                (static_cast<uint32_t>(FACILITY_WIN32) << 16) | 0x80000000u);
}

// Every entry of the table, by the macro that names it.
#define ARDELIX_RESULT_MACROS(X)       \
    X(D3DERR_DEVICELOST)               \
    X(D3DERR_DEVICENOTRESET)           \
    X(D3DERR_NOTAVAILABLE)             \
    X(D3DERR_OUTOFVIDEOMEMORY)         \
    X(D3DERR_INVALIDCALL)              \
    X(D3DERR_INVALIDDEVICE)            \
    X(D3DERR_DRIVERINTERNALERROR)      \
    X(D3DERR_NOTFOUND)                 \
    X(D3DERR_WASSTILLDRAWING)          \
    X(D3DERR_WRONGTEXTUREFORMAT)       \
    X(D3DXERR_INVALIDDATA)             \
    X(D3DXERR_INVALIDMESH)             \
    X(E_NOTIMPL)                       \
    X(E_NOINTERFACE)                   \
    X(E_POINTER)                       \
    X(E_FAIL)                          \
    X(E_OUTOFMEMORY)                   \
    X(E_INVALIDARG)                    \
    X(REGDB_E_CLASSNOTREG)             \
    X(CO_E_NOTINITIALIZED)             \
    X(DSERR_ALLOCATED)                 \
    X(DSERR_CONTROLUNAVAIL)            \
    X(DSERR_INVALIDCALL)               \
    X(DSERR_PRIOLEVELNEEDED)           \
    X(DSERR_BADFORMAT)                 \
    X(DSERR_NODRIVER)                  \
    X(DSERR_ALREADYINITIALIZED)        \
    X(DSERR_BUFFERLOST)                \
    X(DSERR_OTHERAPPHASPRIO)           \
    X(DSERR_UNINITIALIZED)             \
    X(VFW_E_NOT_CONNECTED)             \
    X(VFW_E_NOT_FOUND)                 \
    X(VFW_E_CANNOT_CONNECT)            \
    X(VFW_E_CANNOT_RENDER)             \
    X(VFW_E_TYPE_NOT_ACCEPTED)         \
    X(VFW_E_INVALID_FILE_FORMAT)       \
    X(VFW_E_UNKNOWN_FILE_TYPE)         \
    X(VFW_E_CANNOT_LOAD_SOURCE_FILTER) \
    X(VFW_E_NO_AUDIO_HARDWARE)         \
    X(VFW_E_UNSUPPORTED_STREAM)        \
    X(AVIERR_UNSUPPORTED)              \
    X(AVIERR_BADFORMAT)                \
    X(AVIERR_MEMORY)                   \
    X(AVIERR_INTERNAL)                 \
    X(AVIERR_BADPARAM)                 \
    X(AVIERR_FILEREAD)                 \
    X(AVIERR_FILEOPEN)                 \
    X(AVIERR_NOCOMPRESSOR)             \
    X(AVIERR_NODATA)                   \
    X(AVIERR_ERROR)                    \
    X(DPNERR_ADDRESSING)               \
    X(DPNERR_BUFFERTOOSMALL)           \
    X(DPNERR_CONNECTING)               \
    X(DPNERR_CONNECTIONLOST)           \
    X(DPNERR_HOSTING)                  \
    X(DPNERR_HOSTREJECTEDCONNECTION)   \
    X(DPNERR_INVALIDHOSTADDRESS)       \
    X(DPNERR_INVALIDPLAYER)            \
    X(DPNERR_NOCONNECTION)             \
    X(DPNERR_NORESPONSE)               \
    X(DPNERR_NOTHOST)                  \
    X(DPNERR_SESSIONFULL)              \
    X(DPNERR_TIMEDOUT)                 \
    X(DPNERR_UNINITIALIZED)            \
    X(DPNERR_USERCANCEL)

// Every Win32 and Winsock entry, by its error number.
#define ARDELIX_WIN32_ERRORS(X)   \
    X(ERROR_FILE_NOT_FOUND)       \
    X(ERROR_PATH_NOT_FOUND)       \
    X(ERROR_ACCESS_DENIED)        \
    X(ERROR_INVALID_HANDLE)       \
    X(ERROR_SHARING_VIOLATION)    \
    X(ERROR_HANDLE_DISK_FULL)     \
    X(ERROR_FILE_EXISTS)          \
    X(ERROR_DISK_FULL)            \
    X(ERROR_INVALID_NAME)         \
    X(ERROR_DIR_NOT_EMPTY)        \
    X(ERROR_ALREADY_EXISTS)       \
    X(ERROR_CLASS_ALREADY_EXISTS) \
    X(WSAEACCES)                  \
    X(WSAEINVAL)                  \
    X(WSAEWOULDBLOCK)             \
    X(WSAEMSGSIZE)                \
    X(WSAEADDRINUSE)              \
    X(WSAEADDRNOTAVAIL)           \
    X(WSAENETUNREACH)             \
    X(WSAECONNABORTED)            \
    X(WSAECONNRESET)              \
    X(WSAENOBUFS)                 \
    X(WSAETIMEDOUT)               \
    X(WSAECONNREFUSED)            \
    X(WSAEHOSTUNREACH)            \
    X(WSANOTINITIALISED)

// Codes other headers name differently, traced under the table's name.
#define ARDELIX_RESULT_ALIASES(X)          \
    X(DSERR_INVALIDPARAM, E_INVALIDARG)    \
    X(DSERR_OUTOFMEMORY, E_OUTOFMEMORY)    \
    X(DSERR_UNSUPPORTED, E_NOTIMPL)        \
    X(DSERR_GENERIC, E_FAIL)               \
    X(DSERR_NOINTERFACE, E_NOINTERFACE)    \
    X(DPNERR_GENERIC, E_FAIL)              \
    X(DPNERR_INVALIDPARAM, E_INVALIDARG)   \
    X(DPNERR_OUTOFMEMORY, E_OUTOFMEMORY)   \
    X(DPNERR_INVALIDPOINTER, E_POINTER)    \
    X(E_ACCESSDENIED, ERROR_ACCESS_DENIED) \
    X(E_HANDLE, ERROR_INVALID_HANDLE)

// One argument serves both sides: #name keeps the spelling for the lookup, while the plain name
// expands to the header's number. The lists must hand the name straight to this macro, because
// another macro layer in between would expand it first and the lookup would search for the text of
// a number.
#define ARDELIX_CHECK_RESULT(name)                                      \
    static_assert(TableCode(#name) == static_cast<int32_t>(name), #name \
                  " differs from the "                                  \
                  "table");
// The headers define these as bare error numbers while the table holds their HRESULT form, so the
// number is converted before it is compared.
#define ARDELIX_CHECK_WIN32(name) \
    static_assert(TableCode(#name) == Win32Code(name), #name " differs from the table");
// Only the second name is looked up; the alias needs no entry of its own. E_ACCESSDENIED, for
// instance, has to equal the code stored under ERROR_ACCESS_DENIED, which is 0x80070005.
#define ARDELIX_CHECK_ALIAS(alias, name) \
    static_assert(TableCode(#name) == static_cast<int32_t>(alias), #alias " is not " #name);
// Each list item becomes one term, so three names after the 0 read 0 +1 +1 +1. A name may stand
// only once in the two counted lists: a repeat would add to the sum and could make up for an entry
// that is not listed. Aliases are left out of the sum because they add no entries.
#define ARDELIX_COUNT(...) +1

// The checking macros end in their own semicolon, so none follows these expansions.
ARDELIX_RESULT_MACROS(ARDELIX_CHECK_RESULT)
ARDELIX_WIN32_ERRORS(ARDELIX_CHECK_WIN32)
ARDELIX_RESULT_ALIASES(ARDELIX_CHECK_ALIAS)

// With every listed name found above, equal counts mean no table entry goes unchecked.
static_assert(kResultNameCount == 0 ARDELIX_RESULT_MACROS(ARDELIX_COUNT)
                                      ARDELIX_WIN32_ERRORS(ARDELIX_COUNT),
              "a table entry has no platform check");

// Compares each pair of entries once. A shared code would make the name for that code ambiguous;
// DSERR_GENERIC, which has the value of E_FAIL, would fail here if it were given its own entry.
constexpr bool CodesAreDistinct() {
    for (size_t i = 0; i < kResultNameCount; ++i) {
        // Starting behind i keeps an entry from being compared with itself, which would always
        // match.
        for (size_t j = i + 1; j < kResultNameCount; ++j) {
            if (kResultNames[i].code == kResultNames[j].code) return false;
        }
    }
    return true;
}
static_assert(CodesAreDistinct(), "two table entries share a code");

}  // namespace
