// The one mounted pack, for the loaders of every asset kind (images, fonts, and later banks,
// sounds and movies), and the steps every loader shares: find or load the entry, hand its bytes
// to the object's own loader, free them again.
#pragma once

#include <cstdint>

#include "ardelix/packs.h"

// The mounted pack (possibly closed), or null when none is mounted.
ResourcePack* MountedPack();

// An entry's bytes loaded from the mounted pack, released again when this goes out of scope.
// Empty (data null) when nothing is mounted, the entry is missing or it failed to decode.
class MountedEntry {
public:
    static MountedEntry ByName(const char* name);
    static MountedEntry ByIndex(int32_t index);
    MountedEntry(const MountedEntry&) = delete;
    MountedEntry& operator=(const MountedEntry&) = delete;
    ~MountedEntry();

    const uint8_t* Data() const { return data; }
    uint32_t Size() const { return size; }

private:
    explicit MountedEntry(int32_t index);
    int32_t index = -1;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};
