// 64-bit seeks and positions on a C runtime stream, so that files past 2 GiB are addressed right
// on every target (Windows' long is 32 bits). Platform-free.
#pragma once

#include <cstdint>
#include <cstdio>

inline int SeekFile64(std::FILE* file, int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(file, offset, origin);
#else
    return fseeko(file, off_t(offset), origin);
#endif
}

inline int64_t TellFile64(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return int64_t(ftello(file));
#endif
}
