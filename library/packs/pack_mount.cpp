// Mounting: one pack at a time, kept until UnmountPack even when it could not be opened, so a
// program that mounts a missing pack gets 0 from every loader instead of a different pack.
#include "packs/pack_mount.h"

namespace {

ResourcePack* mountedPack = nullptr;

}  // namespace

ResourcePack* MountedPack() {
    return mountedPack;
}

void MountPack(const EngineString& path) {
    if (mountedPack != nullptr) return;
    mountedPack = OpenPack(path.c_str());
}

void UnmountPack() {
    if (mountedPack == nullptr) return;
    ReleasePackEntry(mountedPack, AllEntries);
    ClosePack(mountedPack);
    mountedPack = nullptr;
}

MountedEntry::MountedEntry(int32_t found) : index(found) {
    if (index < 0) return;
    const int32_t recorded = GetPackEntrySize(mountedPack, index);
    data = GetPackEntryData(mountedPack, index);
    size = recorded > 0 ? uint32_t(recorded) : 0;
    if (data == nullptr) size = 0;
}

MountedEntry MountedEntry::ByName(const char* name) {
    if (mountedPack == nullptr) return MountedEntry(-1);
    return MountedEntry(FindPackEntry(mountedPack, name));
}

MountedEntry MountedEntry::ByIndex(int32_t index) {
    if (mountedPack == nullptr) return MountedEntry(-1);
    // AllEntries names no single entry.
    if (index == AllEntries) return MountedEntry(-1);
    return MountedEntry(LoadPackEntry(mountedPack, index));
}

MountedEntry::~MountedEntry() {
    if (index >= 0 && mountedPack != nullptr) ReleasePackEntry(mountedPack, index);
}
