// Directory listings through handles of the stream table: the search starts with the first entry
// asked for and ends for good at the first empty name, so a caller's loop always terminates.
#include <windows.h>

#include "ardelix/files.h"
#include "files/stream_table.h"

namespace {

StreamRecord* LookupDirectory(int32_t handle) {
    StreamRecord* record = LookupStream(handle);
    return record && record->kind == StreamKind::Directory ? record : nullptr;
}

// The search pattern for every entry of the folder; a folder written with a trailing separator
// does not get a second one.
EngineString SearchPattern(const EngineString& folder) {
    const char last = folder.At(folder.Length() - 1);
    return folder + (last == '\\' || last == '/' ? "*.*" : "\\*.*");
}

}  // namespace

int32_t OpenDirectory(const EngineString& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return RegisterStream(nullptr, path, StreamKind::Directory, false);
}

EngineString NextDirectoryEntry(int32_t directory) {
    StreamRecord* record = LookupDirectory(directory);
    if (record == nullptr || record->findHandle == INVALID_HANDLE_VALUE) return EngineString();
    WIN32_FIND_DATAA found;
    if (record->findHandle == nullptr) {
        record->findHandle = FindFirstFileA(SearchPattern(record->path).c_str(), &found);
        if (record->findHandle == INVALID_HANDLE_VALUE) return EngineString();
        return EngineString(found.cFileName);
    }
    if (!FindNextFileA(record->findHandle, &found)) {
        FindClose(record->findHandle);
        record->findHandle = INVALID_HANDLE_VALUE;
        return EngineString();
    }
    return EngineString(found.cFileName);
}

void CloseDirectory(int32_t directory) {
    if (LookupDirectory(directory) != nullptr) RemoveStream(directory);
}
