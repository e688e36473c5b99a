// The media loaders' trace lines over the one failure trace (see media_trace.h).
#include "media/media_trace.h"

#include <windows.h>

#include "core/failure_trace.h"

void TraceReadFailure(const MediaReadFailure& failure, const char* function,
                      const std::string& subject) {
    // Without a call name, the reason text stands alone, and a null reason still gets a line.
    if (failure.call == nullptr) {
        TraceFailure(failure.what ? failure.what : "unreadable file", function, subject);
        return;
    }
    // When both call and reason are set, failure.result is ignored.
    if (failure.what != nullptr) {
        TraceCodecFailure(failure.call, failure.what, function, subject);
        return;
    }
    // A stored result wins; zero falls back to the thread's last error, which any Win32 call made
    // in between may have overwritten.
    const int32_t result = failure.result != 0 ? failure.result : ResultFromWin32(GetLastError());
    TraceFailedCall(failure.call, result, function, subject);
}

void TraceLastError(const char* call, const char* function, const std::string& subject) {
    TraceFailedCall(call, ResultFromWin32(GetLastError()), function, subject);
}

void TraceCodecFailure(const char* call, const char* described, const char* function,
                       const std::string& subject) {
    // Neither pointer may be null; the joined temporary lives until TraceFailure returns.
    TraceFailure((std::string(call) + " failed " + described).c_str(), function, subject);
}
