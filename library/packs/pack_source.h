// A pack file held open for the pack's lifetime, or a pack image in memory read the same way.
// Every read names its absolute offset and is refused when it would pass the end, so a forged
// offset or size can never make the reader read, or allocate for, bytes the pack lacks. Small
// reads are served from a window of the file read once, so walking a pack's records in file order
// costs one system call per window rather than a seek and a read per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class PackSource {
public:
    PackSource() = default;
    PackSource(const PackSource&) = delete;
    PackSource& operator=(const PackSource&) = delete;
    ~PackSource();

    // Opens the file for reading and learns its size; false when it cannot be opened, with the
    // runtime's reason (FileErrorResult) in OpenError.
    bool Open(const std::string& path);
    int32_t OpenError() const { return openError; }
    // The runtime's reason (FileErrorResult) when a read from the file failed (not met its end),
    // else 0.
    int32_t ReadError() const { return readError; }
    // ReadError, forgotten once told, so that the next load is judged on its own reads.
    int32_t TakeReadError() {
        const int32_t error = readError;
        readError = 0;
        return error;
    }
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
    // Reads straight from the file at offset, seeking only when the file is elsewhere.
    bool ReadFile(uint64_t offset, void* buffer, size_t count);

    std::FILE* file = nullptr;
    const uint8_t* memory = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;  // of the file, as the last read left it
    std::vector<uint8_t> window;
    uint64_t windowStart = 0;
    int32_t openError = 0;
    int32_t readError = 0;
};
