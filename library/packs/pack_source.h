// A pack file opened for the length of one reader operation, or a pack image in memory read the
// same way. Every read names its absolute offset and is refused when it would pass the end, so a
// forged offset or size can never make the reader read, or allocate for, bytes the pack lacks.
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
    // Reads from size bytes at bytes instead of a file; they must outlive the source.
    void OpenMemory(const uint8_t* bytes, size_t count);
    uint64_t Size() const { return size; }
    // True when count bytes at offset lie inside the file.
    bool Holds(uint64_t offset, uint64_t count) const {
        return offset <= size && count <= size - offset;
    }
    // Reads exactly count bytes at offset; false when they are not all inside the file.
    bool ReadAt(uint64_t offset, void* buffer, size_t count);

private:
    std::FILE* file = nullptr;
    const uint8_t* memory = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};
