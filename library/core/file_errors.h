// The C runtime's file failures in the failure trace: a read cut short by an error (not by the end
// of the file) and a failed open or write, with the reason the runtime kept. Platform-free, so the
// readers that use it still build natively.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The runtime's number for the last failed file call as a result code: on Windows the Win32
// error the runtime keeps beside errno, elsewhere errno itself.
int32_t FileErrorResult();

// When the stream's error flag is set, traces "<call> failed ..." for function(subject), clears
// the flag and returns true; false (nothing traced) when the stream only met its end.
bool TraceFileError(std::FILE* file, const char* call, const char* function,
                    const std::string& subject = "");
