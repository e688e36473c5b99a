// What the pack reader offers inside the library and to its tools beyond the public functions:
// opening a pack image in memory, the reason a pack stayed closed, the full path and storage of an
// entry, and the pack's folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ardelix/packs.h"

// OpenPack over a pack image in memory (size bytes at bytes, which must stay unchanged until
// ClosePack): the same reader, every operation reading from the image instead of the file.
ResourcePack* OpenPackMemory(const uint8_t* bytes, size_t size);

// Why OpenPack left the pack closed; empty for an open pack.
const std::string& GetPackOpenFailure(const ResourcePack* pack);

// The runtime's reason (FileErrorResult) when a read of the pack's file failed since the last
// load began, else 0; forgotten once told.
int32_t TakePackReadError(ResourcePack* pack);

struct PackEntryInfo {
    std::string path;         // 2.10: folders and name joined by backslashes; 1.03: the name
    uint32_t size = 0;        // decoded size as recorded
    uint32_t storedSize = 0;  // bytes stored in the file
    uint8_t method = 0;       // 0 raw, 1 LZ block, 2 gzip
};

// Reads an entry's record without loading its data; false for a closed pack, an index out of range
// or a record the reader would refuse.
bool ReadPackEntryInfo(const ResourcePack* pack, int32_t index, PackEntryInfo* info);

// Every folder of a 2.10 pack as a backslash path, parents before children; empty for 1.03.
std::vector<std::string> ListPackFolders(const ResourcePack* pack);
