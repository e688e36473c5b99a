// The failure trace: every failed platform call leaves one line naming the call, its result code
// and meaning, the library function and the subject (file, handle, port), where a Windows
// developer looks for it (the debugger's output). Platform-free, so it builds and is tested
// natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ardelix/shell.h"

// A call that returned a failure code: "ardelix: CreateTexture failed D3DERR_OUTOFVIDEOMEMORY
// (0x8876017C, out of video memory) in LoadImage("hero.png")". Win32 and Winsock error numbers
// go through ResultFromWin32 first.
void TraceFailedCall(const char* call, int32_t result, const char* function,
                     const std::string& subject = "");
// A failure with no result code: "ardelix: not a picture in LoadImage("bad.png")".
void TraceFailure(const char* what, const char* function, const std::string& subject = "");

// Memory ran out inside a library function: "ardelix: out of memory in OpenPack". Never throws;
// when even the line cannot be built it is dropped, as the function goes on returning its failure.
void TraceOutOfMemory(const char* function) noexcept;

// HRESULT_FROM_WIN32's arithmetic, so GetLastError and WSAGetLastError numbers share the COM
// result space and the one table of names.
int32_t ResultFromWin32(uint32_t error);
// "NAME (0x........, meaning)" for a code the library meets, the hex alone for any other.
std::string DescribeResult(int32_t result);

// The same call site, subject and result trace once per window; the next line after the window
// says how many were held back. Remembered sites are capped so a flood of distinct subjects
// (every file of a folder missing) cannot grow memory without bound.
constexpr int64_t kTraceBurstMilliseconds = 5000;
constexpr size_t kTraceSiteCap = 256;

// Milliseconds of a steady clock; tests put their own in place (null restores the real one).
using TraceClock = int64_t (*)();
void SetTraceClock(TraceClock clock);
// Forgets every remembered site and its held-back count (tests start from a clean slate).
void ForgetTraceSites();
size_t RememberedTraceSites();

// The program's handler, or null.
ArdelixTraceHandler CurrentTraceHandler();

// Where a finished line goes, chosen at link time: on Windows the debugger's output and the
// program's handler (library/shell/trace_output.cpp), elsewhere the handler alone.
void EmitTraceLine(const char* line);
