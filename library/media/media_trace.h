// The failure trace lines of the media loaders: a platform-free reader's reason, and a failed
// Win32 call whose reason is the thread's last error. Both end in the one failure trace
// (core/failure_trace.h) with the library function and the file or handle they concern.
#pragma once

#include <string>

#include "media/media_read_failure.h"

// Traces why a reader gave up on subject; a C runtime call that failed is given the thread's last
// error, which the platform's C runtime leaves there.
void TraceReadFailure(const MediaReadFailure& failure, const char* function,
                      const std::string& subject);
// Traces a Win32 call that reported failure through GetLastError.
void TraceLastError(const char* call, const char* function, const std::string& subject);
// Traces a codec call whose result the codec itself names: "call failed described".
void TraceCodecFailure(const char* call, const char* described, const char* function,
                       const std::string& subject);
