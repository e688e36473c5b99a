// Fuzzes the pack reader of one version (FUZZ_PACK_VERSION): the input follows the fixed 8-byte
// magic and version, is written to a scratch file and read back through every reader operation;
// each loaded entry is read in full so that a size larger than its block is caught.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ardelix/packs.h"
#include "packs/pack_reader.h"

namespace {

std::string ScratchPath() {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/ardelix-fuzz-" + FUZZ_PACK_VERSION + "-" +
           std::to_string(getpid()) + ".qdf";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchPath();
    std::remove(path.c_str());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite("ZQPK", 1, 4, file);
    std::fwrite(FUZZ_PACK_VERSION, 1, 4, file);
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    ResourcePack* pack = OpenPack(path.c_str());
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
