// Mounting: one pack at a time, kept until UnmountPack even when it could not be opened, so a
// program that mounts a missing pack gets 0 from every loader instead of a different pack.
#include "packs/pack_mount.h"

#include "core/failure_trace.h"
#include "packs/pack_reader.h"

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

MountedEntry::MountedEntry(int32_t found, const char* function, const std::string& subject)
    : index(found) {
    if (mountedPack == nullptr) {
        TraceFailure("no pack is mounted", function, subject);
        return;
    }
    if (index < 0) {
        TraceFailure(GetPackVersion(mountedPack) == 0 ? "the mounted pack did not open"
                                                      : "no such entry in the mounted pack",
                     function, subject);
        return;
    }
    const int32_t recorded = GetPackEntrySize(mountedPack, index);
    data = GetPackEntryData(mountedPack, index);
    size = recorded > 0 ? uint32_t(recorded) : 0;
    if (data == nullptr) {
        // A read the platform refused is no verdict on the entry's bytes.
        if (const int32_t readError = TakePackReadError(mountedPack)) {
            TraceFailedCall("fread", readError, function, subject);
        } else {
            TraceFailure("the entry's bytes do not decode", function, subject);
        }
        size = 0;
    }
}

MountedEntry MountedEntry::ByName(const char* name, const char* function) {
    const std::string subject = name ? name : "";
    if (mountedPack == nullptr) return MountedEntry(-1, function, subject);
    return MountedEntry(FindPackEntry(mountedPack, name), function, subject);
}

MountedEntry MountedEntry::ByIndex(int32_t index, const char* function) {
    const std::string subject = std::to_string(index);
    if (mountedPack == nullptr) return MountedEntry(-1, function, subject);
    // AllEntries names no single entry.
    if (index == AllEntries) return MountedEntry(-1, function, subject);
    return MountedEntry(LoadPackEntry(mountedPack, index), function, subject);
}

MountedEntry::~MountedEntry() {
    if (index >= 0 && mountedPack != nullptr) ReleasePackEntry(mountedPack, index);
}
