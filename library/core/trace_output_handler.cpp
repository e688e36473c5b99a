// Where trace lines go in the platform-free library (native builds and the Windows tools): to the
// program's handler alone. The Windows library writes them to the debugger's output as well
// (library/shell/trace_output.cpp).
#include "core/failure_trace.h"

void EmitTraceLine(const char* line) {
    if (ArdelixTraceHandler handler = CurrentTraceHandler()) handler(line);
}
