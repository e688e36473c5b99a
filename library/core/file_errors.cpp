// The C runtime's file failures in the failure trace (see file_errors.h).
#include "core/file_errors.h"

#include <cerrno>
#include <cstdlib>

#include "core/failure_trace.h"

int32_t FileErrorResult() {
#ifdef _WIN32
    return ResultFromWin32(uint32_t(_doserrno));
#else
    return errno;
#endif
}

bool TraceFileError(std::FILE* file, const char* call, const char* function,
                    const std::string& subject) {
    if (file == nullptr || !std::ferror(file)) return false;
    TraceFailedCall(call, FileErrorResult(), function, subject);
    std::clearerr(file);
    return true;
}
