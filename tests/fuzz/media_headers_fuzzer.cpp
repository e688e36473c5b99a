// Fuzzes the checks that stand before the platform's AVI reader and MP3 player: the AVI header
// lists and top-level chunk walk, and the ID3v2 tag length. Both read only the bytes given; a
// layout they pass must at least be a RIFF "AVI " form, and a tag they measure an "ID3" header.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "media/avi_layout.h"
#include "media/id3_tag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exactly sized heap copy, so a read past the end is caught by the address sanitizer.
    uint8_t* exact = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0) std::memcpy(exact, data, size);

    if (AviHeaderListsFit(exact, size) && (size < 12 || std::memcmp(exact, "RIFF", 4) != 0 ||
                                           std::memcmp(exact + 8, "AVI ", 4) != 0)) {
        std::abort();
    }
    AviTopChunksFit(
        [exact, size](uint64_t offset, uint8_t header[8]) {
            if (offset > size || size - offset < 8) return false;
            std::memcpy(header, exact + offset, 8);
            return true;
        },
        size);

    const uint64_t tag = Id3TagLength(exact, size);
    if (tag != 0 &&
        (tag < kId3HeaderBytes || size < kId3HeaderBytes || std::memcmp(exact, "ID3", 3) != 0)) {
        std::abort();
    }
    std::free(exact);
    return 0;
}
