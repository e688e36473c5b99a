// The names and meanings of the result codes the library meets, for the failure trace. Written as
// numbers so the table builds without Windows headers; library/shell/result_names_check.cpp holds
// every entry against the platform's own macros. Codes that several headers name alike
// (DSERR_INVALIDPARAM is E_INVALIDARG) have one entry under the COM name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Pairs result codes with a macro name and a short meaning in one constant table, and finds an
// entry by scanning it from the front, by code or by name. DescribeResult asks by code to word a
// trace line and falls back to bare hex when the answer is null. Win32 and Winsock numbers have to
// pass through ResultFromWin32 first, because their rows hold the converted 0x8007xxxx form.
// Nothing here changes at run time, so threads that trace at once need no lock for a lookup.
struct ResultName {
    // Unsigned because these failure codes have the top bit set: 0x80004005 does not fit int32_t,
    // and the braces of the table would reject it as narrowing. A signed result is cast first, as
    // DescribeResult does, so -2147467259 finds E_FAIL.
    uint32_t code;
    const char* name;
    // Printed last inside the parentheses of a trace line, so it is a short phrase without a full
    // stop. Codes may share one, as E_OUTOFMEMORY and AVIERR_MEMORY do; only code and name tell
    // rows apart.
    const char* meaning;
};

// The order of rows does not matter while each code and name appears once; of two rows with the
// same code, the later could not be found by code. A new Win32 or Winsock row takes the converted
// number: error 2 becomes 2 | 0x00070000 | 0x80000000 = 0x80070002, and Winsock's 10060, which is
// 0x274C, becomes 0x8007274C.
inline constexpr ResultName kResultNames[] = {
    // Direct3D 9 and D3DX.
    {0x88760868, "D3DERR_DEVICELOST", "the device is lost"},
    {0x88760869, "D3DERR_DEVICENOTRESET", "the device is lost and can be reset"},
    {0x8876086A, "D3DERR_NOTAVAILABLE", "not available on this device"},
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY", "out of video memory"},
    {0x8876086C, "D3DERR_INVALIDCALL", "invalid call"},
    {0x8876086B, "D3DERR_INVALIDDEVICE", "invalid device type"},
    {0x88760827, "D3DERR_DRIVERINTERNALERROR", "driver internal error"},
    {0x88760866, "D3DERR_NOTFOUND", "not found"},
    {0x8876021C, "D3DERR_WASSTILLDRAWING", "still drawing"},
    {0x88760818, "D3DERR_WRONGTEXTUREFORMAT", "wrong texture format"},
    {0x88760B59, "D3DXERR_INVALIDDATA", "invalid data"},
    {0x88760B55, "D3DXERR_INVALIDMESH", "invalid mesh"},
    // COM.
    {0x80004001, "E_NOTIMPL", "not implemented"},
    {0x80004002, "E_NOINTERFACE", "interface not supported"},
    {0x80004003, "E_POINTER", "invalid pointer"},
    {0x80004005, "E_FAIL", "unspecified failure"},
    {0x8007000E, "E_OUTOFMEMORY", "out of memory"},
    {0x80070057, "E_INVALIDARG", "invalid argument"},
    {0x80040154, "REGDB_E_CLASSNOTREG", "class not registered"},
    {0x800401F0, "CO_E_NOTINITIALIZED", "COM not initialised"},
    // DirectSound.
    {0x8878000A, "DSERR_ALLOCATED", "the sound device is in use"},
    {0x8878001E, "DSERR_CONTROLUNAVAIL", "control not available on this buffer"},
    {0x88780032, "DSERR_INVALIDCALL", "invalid call"},
    {0x88780046, "DSERR_PRIOLEVELNEEDED", "cooperative level too low"},
    {0x88780064, "DSERR_BADFORMAT", "wave format not supported"},
    {0x88780078, "DSERR_NODRIVER", "no sound driver"},
    {0x88780082, "DSERR_ALREADYINITIALIZED", "already initialised"},
    {0x88780096, "DSERR_BUFFERLOST", "buffer memory lost"},
    {0x887800A0, "DSERR_OTHERAPPHASPRIO", "another program has priority"},
    {0x887800AA, "DSERR_UNINITIALIZED", "not initialised"},
    // DirectShow.
    {0x80040209, "VFW_E_NOT_CONNECTED", "pin not connected"},
    {0x80040216, "VFW_E_NOT_FOUND", "not found"},
    {0x80040217, "VFW_E_CANNOT_CONNECT", "no intermediate filters make the connection"},
    {0x80040218, "VFW_E_CANNOT_RENDER", "no combination of filters can render the stream"},
    {0x8004022A, "VFW_E_TYPE_NOT_ACCEPTED", "media type not accepted"},
    {0x8004022F, "VFW_E_INVALID_FILE_FORMAT", "invalid file format"},
    {0x80040240, "VFW_E_UNKNOWN_FILE_TYPE", "unknown media file type"},
    {0x80040241, "VFW_E_CANNOT_LOAD_SOURCE_FILTER", "source filter could not be loaded"},
    {0x80040256, "VFW_E_NO_AUDIO_HARDWARE", "no audio hardware"},
    {0x80040265, "VFW_E_UNSUPPORTED_STREAM", "unsupported stream"},
    // Video for Windows.
    {0x80044065, "AVIERR_UNSUPPORTED", "unsupported"},
    {0x80044066, "AVIERR_BADFORMAT", "bad format"},
    {0x80044067, "AVIERR_MEMORY", "out of memory"},
    {0x80044068, "AVIERR_INTERNAL", "internal error"},
    {0x8004406A, "AVIERR_BADPARAM", "invalid parameter"},
    {0x8004406D, "AVIERR_FILEREAD", "file read error"},
    {0x8004406F, "AVIERR_FILEOPEN", "file cannot be opened"},
    {0x80044071, "AVIERR_NOCOMPRESSOR", "no suitable decompressor"},
    {0x80044073, "AVIERR_NODATA", "no data"},
    {0x800440C7, "AVIERR_ERROR", "error"},
    // DirectPlay 8.
    {0x80158040, "DPNERR_ADDRESSING", "address could not be used"},
    {0x80158100, "DPNERR_BUFFERTOOSMALL", "buffer too small"},
    {0x80158150, "DPNERR_CONNECTING", "a connect is already under way"},
    {0x80158160, "DPNERR_CONNECTIONLOST", "connection lost"},
    {0x80158250, "DPNERR_HOSTING", "already hosting"},
    {0x80158260, "DPNERR_HOSTREJECTEDCONNECTION", "the host refused the connection"},
    {0x80158370, "DPNERR_INVALIDHOSTADDRESS", "invalid host address"},
    {0x80158420, "DPNERR_INVALIDPLAYER", "invalid player"},
    {0x80158480, "DPNERR_NOCONNECTION", "no connection"},
    {0x80158510, "DPNERR_NORESPONSE", "no response"},
    {0x80158530, "DPNERR_NOTHOST", "not the host"},
    {0x80158610, "DPNERR_SESSIONFULL", "session full"},
    {0x80158630, "DPNERR_TIMEDOUT", "timed out"},
    {0x80158640, "DPNERR_UNINITIALIZED", "not initialised"},
    {0x80158650, "DPNERR_USERCANCEL", "cancelled"},
    // Win32 errors (through ResultFromWin32).
    {0x80070002, "ERROR_FILE_NOT_FOUND", "file not found"},
    {0x80070003, "ERROR_PATH_NOT_FOUND", "path not found"},
    {0x80070005, "ERROR_ACCESS_DENIED", "access denied"},
    {0x80070006, "ERROR_INVALID_HANDLE", "invalid handle"},
    {0x80070020, "ERROR_SHARING_VIOLATION", "the file is in use by another process"},
    {0x80070027, "ERROR_HANDLE_DISK_FULL", "disk full"},
    {0x80070050, "ERROR_FILE_EXISTS", "the file exists"},
    {0x80070070, "ERROR_DISK_FULL", "disk full"},
    {0x8007007B, "ERROR_INVALID_NAME", "invalid file name"},
    {0x80070091, "ERROR_DIR_NOT_EMPTY", "folder not empty"},
    {0x800700B7, "ERROR_ALREADY_EXISTS", "already exists"},
    {0x80070582, "ERROR_CLASS_ALREADY_EXISTS", "window class already exists"},
    // Winsock errors (through ResultFromWin32).
    {0x8007271D, "WSAEACCES", "permission denied"},
    {0x80072726, "WSAEINVAL", "invalid argument"},
    {0x80072733, "WSAEWOULDBLOCK", "operation would block"},
    {0x80072738, "WSAEMSGSIZE", "message too long"},
    {0x80072740, "WSAEADDRINUSE", "address already in use"},
    {0x80072741, "WSAEADDRNOTAVAIL", "address not available"},
    {0x80072743, "WSAENETUNREACH", "network unreachable"},
    {0x80072745, "WSAECONNABORTED", "connection aborted"},
    {0x80072746, "WSAECONNRESET", "connection reset by peer"},
    {0x80072747, "WSAENOBUFS", "no buffer space"},
    {0x8007274C, "WSAETIMEDOUT", "timed out"},
    {0x8007274D, "WSAECONNREFUSED", "connection refused"},
    {0x80072751, "WSAEHOSTUNREACH", "host unreachable"},
    {0x8007276D, "WSANOTINITIALISED", "Winsock not initialised"},
};

// Bytes of the whole array over bytes of one row, so the count follows the table when rows are
// added or removed.
inline constexpr size_t kResultNameCount = sizeof kResultNames / sizeof kResultNames[0];

// The entry for a code, or null.
constexpr const ResultName* FindResultName(uint32_t code) {
    // An unlisted code costs a pass over the whole table. TraceFailedCall words its text before
    // the burst limit is consulted, so the scan also runs for lines that are then held back.
    for (const ResultName& entry : kResultNames) {
        // The loop variable is a reference, so this is the address of a table row, which lasts as
        // long as the program; the address of a copy would dangle.
        if (entry.code == code) return &entry;
    }
    // An ordinary outcome, not an error: a plain errno of 2 from a non-Windows build matches no
    // row and is printed as 0x00000002.
    return nullptr;
}

// The entry of a name, or null (the platform check looks entries up by name).
constexpr const ResultName* FindResultNamed(std::string_view name) {
    for (const ResultName& entry : kResultNames) {
        // With a string_view on the left this compares characters, not pointers. The match is
        // whole and case-sensitive: E_FAIL is found, e_fail is not.
        if (name == entry.name) return &entry;
    }
    return nullptr;
}
