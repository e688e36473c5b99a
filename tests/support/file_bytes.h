// Reading a whole file back, for every suite that checks what was written or loads a fixture:
// one reader instead of a private copy per test file. Plain C stdio, so it serves the native,
// fuzz, benchmark and Windows builds alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Every byte of the file, as a std::vector<uint8_t> or (ReadWholeFile<std::string>) as text;
// empty when the file cannot be opened. Mode "r" reads in text mode, where Windows' C runtime
// turns "\r\n" into "\n".
template <typename Bytes = std::vector<uint8_t>>
Bytes ReadWholeFile(const std::string& path, const char* mode = "rb") {
    Bytes bytes;
    if (std::FILE* file = std::fopen(path.c_str(), mode)) {
        char chunk[65536];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
    }
    return bytes;
}
