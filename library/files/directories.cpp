// Directory listings through handles of the stream table: the search starts with the first entry
// asked for and ends for good at the first empty name, so a caller's loop always terminates.
#include <windows.h>

#include <string>

#include "ardelix/files.h"
#include "core/failure_trace.h"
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
    constexpr const char* kFunction = "OpenDirectory";
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        TraceFailedCall("GetFileAttributesA", ResultFromWin32(GetLastError()), kFunction,
                        path.c_str());
        return 0;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        TraceFailure("not a folder", kFunction, path.c_str());
        return 0;
    }
    const int32_t handle = RegisterStream(nullptr, path, StreamKind::Directory, false);
    if (handle == 0) TraceFailure("the stream table is full", kFunction, path.c_str());
    return handle;
}

EngineString NextDirectoryEntry(int32_t directory) {
    StreamRecord* record = LookupDirectory(directory);
    if (record == nullptr || record->findHandle == INVALID_HANDLE_VALUE) return EngineString();
    WIN32_FIND_DATAA found;
    if (record->findHandle == nullptr) {
        record->findHandle = FindFirstFileA(SearchPattern(record->path).c_str(), &found);
        if (record->findHandle == INVALID_HANDLE_VALUE) {
            TraceFailedCall("FindFirstFileA", ResultFromWin32(GetLastError()), "NextDirectoryEntry",
                            record->path.c_str());
            return EngineString();
        }
        return EngineString(found.cFileName);
    }
    if (!FindNextFileA(record->findHandle, &found)) {
        // The end of the listing is the normal way out; anything else is a failure.
        const DWORD error = GetLastError();
        if (error != ERROR_NO_MORE_FILES)
            TraceFailedCall("FindNextFileA", ResultFromWin32(error), "NextDirectoryEntry",
                            record->path.c_str());
        FindClose(record->findHandle);
        record->findHandle = INVALID_HANDLE_VALUE;
        return EngineString();
    }
    return EngineString(found.cFileName);
}

void CloseDirectory(int32_t directory) {
    if (LookupDirectory(directory) != nullptr) RemoveStream(directory);
}
