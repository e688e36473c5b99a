// Bounded reads from a pack file through a window of its own (the C runtime's buffer is switched
// off: it is dropped on every seek), using 64-bit seeks so that a pack near the 4 GiB its 32-bit
// offsets can address is read correctly on every target; a pack image in memory is copied from
// under the same bounds.
#include "packs/pack_source.h"

#include <algorithm>
#include <cstring>

#include "core/file_errors.h"
#include "core/file_offsets.h"

namespace {

// Window size: a few records of either version and a small entry's bytes, while a read of one
// record alone stays about as cheap as reading just its bytes.
constexpr size_t kWindowSize = 4096;

}  // namespace

PackSource::~PackSource() {
    if (file != nullptr) std::fclose(file);
}

bool PackSource::Open(const std::string& path) {
    if (file != nullptr || memory != nullptr) return false;
    file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        openError = FileErrorResult();
        return false;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    if (SeekFile64(file, 0, SEEK_END) != 0) return false;
    const int64_t end = TellFile64(file);
    if (end < 0 || SeekFile64(file, 0, SEEK_SET) != 0) return false;
    size = uint64_t(end);
    position = 0;
    return true;
}

void PackSource::OpenMemory(const uint8_t* bytes, size_t count) {
    if (file != nullptr || bytes == nullptr) return;
    memory = bytes;
    size = count;
}

bool PackSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (!Holds(offset, count)) return false;
    if (memory != nullptr) {
        if (count > 0) std::memcpy(buffer, memory + offset, count);
        return true;
    }
    if (file == nullptr) return false;
    if (count > kWindowSize / 2) return ReadFile(offset, buffer, count);
    const bool inWindow =
        offset >= windowStart && offset + count <= windowStart + uint64_t(window.size());
    if (!inWindow) {
        window.resize(size_t(std::min<uint64_t>(kWindowSize, size - offset)));
        windowStart = offset;
        if (!ReadFile(offset, window.data(), window.size())) {
            window.clear();
            return false;
        }
    }
    if (count > 0) std::memcpy(buffer, window.data() + (offset - windowStart), count);
    return true;
}

bool PackSource::ReadFile(uint64_t offset, void* buffer, size_t count) {
    if (offset != position) {
        if (SeekFile64(file, int64_t(offset), SEEK_SET) != 0) {
            position = ~uint64_t(0);
            return false;
        }
        position = offset;
    }
    const size_t got = std::fread(buffer, 1, count, file);
    if (got != count && std::ferror(file)) {
        readError = FileErrorResult();
        std::clearerr(file);
    }
    position += got;
    return got == count;
}
