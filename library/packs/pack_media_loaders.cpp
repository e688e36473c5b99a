// Banks, sounds and movies from the mounted pack's entries. Banks copy the bytes; the sound and
// movie loaders only take paths, so their entries pass through a file in the temporary folder.
// Every loader gives 0 for a missing or undecodable entry before anything is written, and traces
// why as the loader called, with the entry's name or index.
#include <windows.h>

#include <string>

#include "ardelix/files.h"
#include "ardelix/packs.h"
#include "ardelix/shell_services.h"
#include "ardelix/sound.h"
#include "core/failure_trace.h"
#include "files/bank_registry.h"
#include "media/sound_system.h"
#include "media/movie_list.h"
#include "packs/entry_file_name.h"
#include "packs/pack_mount.h"

namespace {

// Attempts at a name nobody else's file has, before giving up on the sound.
constexpr int kFreeNameAttempts = 100;

int32_t BankFrom(const MountedEntry& entry) {
    if (entry.Data() == nullptr) return 0;
    return CreateBankFromBytes(entry.Data(), entry.Size());
}

// A path in the temporary folder, ending in the entry's reduced name, that names no existing file:
// the file is erased after loading, which must never hit a file that was there before. The process
// id and a counter keep two programs and two loads apart. Empty when no such name turns up.
EngineString FreeTempPath(const char* entryName) {
    static uint32_t serial = 0;
    const EngineString folder = GetSpecialFolder("tempdir");
    if (folder.IsEmpty()) return EngineString();
    for (int attempt = 0; attempt < kFreeNameAttempts; ++attempt) {
        const std::string prefix =
            "pk" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial) + "_";
        const EngineString path = folder + EntryFileName(prefix, entryName).c_str();
        if (FileKind(path) == 0) return path;
    }
    return EngineString();
}

// Writes the entry to a file of its own, opens the sound from it and erases the file again, at
// once or with the sound.
int32_t SoundFrom(const MountedEntry& entry, const char* entryName, const char* function) {
    if (entry.Data() == nullptr) return 0;
    const EngineString path = FreeTempPath(entryName);
    if (path.IsEmpty()) {
        TraceFailure("no free name in the temporary folder", function, entryName ? entryName : "");
        return 0;
    }
    const int32_t stream = OpenFileForWriting(path);
    if (stream == 0) return 0;
    WriteStreamBytes(entry.Data(), stream, 0, int32_t(entry.Size()));
    CloseStream(stream);
    const int32_t sound = OpenSoundFile(path);
    // A sound decoded whole no longer needs the file; one that streams from it (MP3) holds it open,
    // and then the file goes with the sound.
    EraseFile(path);
    if (FileKind(path) != 0) EraseFileWithSound(sound, path);
    return sound;
}

// The movie takes the temporary file over: it lives until the movie is released, or until the
// stream table deletes its temporary files at shutdown.
int32_t MovieFrom(const MountedEntry& entry) {
    if (entry.Data() == nullptr) return 0;
    const int32_t stream = CreateTempFile();
    if (stream == 0) return 0;
    const EngineString path = StreamPath(stream);
    WriteStreamBytes(entry.Data(), stream, 0, int32_t(entry.Size()));
    CloseStream(stream);
    return LoadMovieFromTempFile(path.c_str());
}

}  // namespace

int32_t LoadBankFromPack(const EngineString& name) {
    return BankFrom(MountedEntry::ByName(name.c_str(), "LoadBankFromPack"));
}

int32_t LoadBankFromPackEntry(int32_t index) {
    return BankFrom(MountedEntry::ByIndex(index, "LoadBankFromPackEntry"));
}

int32_t LoadSoundFromPack(const EngineString& name) {
    constexpr const char* kFunction = "LoadSoundFromPack";
    return SoundFrom(MountedEntry::ByName(name.c_str(), kFunction), name.c_str(), kFunction);
}

int32_t LoadSoundFromPackEntry(int32_t index) {
    constexpr const char* kFunction = "LoadSoundFromPackEntry";
    const MountedEntry entry = MountedEntry::ByIndex(index, kFunction);
    if (entry.Data() == nullptr) return 0;
    return SoundFrom(entry, GetPackEntryName(MountedPack(), index), kFunction);
}

int32_t LoadMovieFromPack(const EngineString& name) {
    return MovieFrom(MountedEntry::ByName(name.c_str(), "LoadMovieFromPack"));
}

int32_t LoadMovieFromPackEntry(int32_t index) {
    return MovieFrom(MountedEntry::ByIndex(index, "LoadMovieFromPackEntry"));
}
