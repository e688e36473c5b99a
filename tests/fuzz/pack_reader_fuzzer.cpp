// Fuzzes the pack reader of one version (FUZZ_PACK_VERSION): the input follows the fixed 8-byte
// magic and version in an exactly sized pack image read through every reader operation from
// memory, so each input costs no file system work; each loaded entry is read in full so that a
// size larger than its block is caught.
#include <cstdint>
#include <cstring>
#include <memory>

#include "ardelix/packs.h"
#include "packs/pack_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t imageSize = size + 8;
    std::unique_ptr<uint8_t[]> image(new uint8_t[imageSize]);
    std::memcpy(image.get(), "ZQPK", 4);
    std::memcpy(image.get() + 4, FUZZ_PACK_VERSION, 4);
    if (size > 0) std::memcpy(image.get() + 8, data, size);

    ResourcePack* pack = OpenPackMemory(image.get(), imageSize);
    volatile uint32_t sink = 0;
    const int32_t count = GetPackEntryCount(pack);
    for (int32_t i = 0; i < count && i < 64; ++i) {
        PackEntryInfo info;
        ReadPackEntryInfo(pack, i, &info);
        LoadPackEntry(pack, i);
        if (const uint8_t* bytes = GetPackEntryData(pack, i)) {
            const int32_t n = GetPackEntrySize(pack, i);
            for (int32_t b = 0; b < n; ++b)
                sink = sink + bytes[b];
        }
        if (const char* name = GetPackEntryName(pack, i)) FindPackEntry(pack, name);
    }
    FindPackEntry(pack, "\\a\\b\\");
    ListPackFolders(pack);
    LoadPackEntry(pack, AllEntries);
    ReleasePackEntry(pack, AllEntries);
    ClosePack(pack);
    return 0;
}
