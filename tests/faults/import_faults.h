// Imported platform functions that fail on schedule, for tests: the k-th call of a chosen D3DX,
// C runtime file, folder, Video for Windows, GDI, COM, DirectSound, DirectInput or Winsock function
// fails with a chosen result, counted and scheduled with the method-table wrappers (com_faults.h).
#pragma once

#include <string>
#include <vector>

// Points the test program's import table entries for those functions at wrappers. The library is
// linked into the program, so its calls go through these entries. Call once per process.
void InstallImportFaults();

// Points the program's import of `name` from `dll` ("user32.dll") at `replacement` and returns
// the function it replaced, or null when the program does not import it from there.
void* RedirectImport(const char* dll, const char* name, void* replacement);

// The patched imports, the names schedules use ("fopen", "D3DXCreateFontA", ...); only those the
// program imports, as the platform names them.
const std::vector<std::string>& PatchedImports();

// How a failing import of that name reports failure: "result" (returns the scheduled HRESULT),
// "null" (returns null, 0 or the all-ones failure value with the error numbers, errno and the C
// runtime's file error flag set from the result) or "socket" (SOCKET_ERROR or INVALID_SOCKET, or
// the Winsock error number itself for the calls that return it, taken from the result); "" for a
// name that is not an import.
std::string ImportFailureStyle(const std::string& name);
