// Where trace lines go in the Windows library: the debugger's output (OutputDebugStringA, which a
// debugger or a debug-output viewer shows, one line each) and then the program's handler.
#include <windows.h>

#include <string>

#include "core/failure_trace.h"

void EmitTraceLine(const char* line) {
    const std::string withEnd = std::string(line) + "\n";
    OutputDebugStringA(withEnd.c_str());
    if (ArdelixTraceHandler handler = CurrentTraceHandler()) handler(line);
}
