// The one mounted pack, for the loaders of every asset kind (images, fonts, and later banks,
// sounds and movies), and the steps every loader shares: find or load the entry, hand its bytes
// to the object's own loader, free them again.
#pragma once

#include <cstdint>
#include <string>

#include "ardelix/packs.h"

// The mounted pack (possibly closed), or null when none is mounted.
ResourcePack* MountedPack();

// An entry's bytes loaded from the mounted pack, released again when this goes out of scope.
// Empty (data null) when nothing is mounted, the entry is missing or it failed to decode; each of
// those is traced as the loader function named, with the entry's name or index.
class MountedEntry {
public:
    static MountedEntry ByName(const char* name, const char* function);
    static MountedEntry ByIndex(int32_t index, const char* function);
    MountedEntry(const MountedEntry&) = delete;
    MountedEntry& operator=(const MountedEntry&) = delete;
    ~MountedEntry();

    const uint8_t* Data() const { return data; }
    uint32_t Size() const { return size; }

private:
    MountedEntry(int32_t index, const char* function, const std::string& subject);
    int32_t index = -1;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};
