// A pack file opened for the length of one reader operation. Every read names its absolute offset
// and is refused when it would pass the end of the file, so a forged offset or size can never make
// the reader read, or allocate for, bytes the file does not have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class PackSource {
public:
    PackSource() = default;
    PackSource(const PackSource&) = delete;
    PackSource& operator=(const PackSource&) = delete;
    ~PackSource();

    // Opens the file for reading and learns its size; false when it cannot be opened.
    bool Open(const std::string& path);
    uint64_t Size() const { return size; }
    // True when count bytes at offset lie inside the file.
    bool Holds(uint64_t offset, uint64_t count) const {
        return offset <= size && count <= size - offset;
    }
    // Reads exactly count bytes at offset; false when they are not all inside the file.
    bool ReadAt(uint64_t offset, void* buffer, size_t count);

private:
    std::FILE* file = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};
