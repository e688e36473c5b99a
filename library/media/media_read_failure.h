// Why a platform-free media reader (WAV chunks, Ogg Vorbis, GIF) gave up on a file. The readers
// know neither the library function that asked nor the platform's error codes, so they only say
// what stopped them; the Windows loader that called them leaves the failure trace line.
#pragma once

#include <cstdint>

struct MediaReadFailure {
    // The C runtime or codec call that failed ("fopen", "fread", "ov_open"), or null.
    const char* call = nullptr;
    // What a codec call returned; 0 for a C runtime file call, whose reason the platform keeps as
    // the thread's last error.
    int32_t result = 0;
    // With call: the codec's name and meaning of result ("OV_ENOTVORBIS (-132, not Vorbis data)");
    // without: what is wrong with the file's bytes.
    const char* what = nullptr;
};
