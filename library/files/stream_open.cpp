// Opening and closing file streams, temporary ones included. Temporary files are made only in the
// temporary folder: a unique name from GetTempFileNameA, or a plain name the program gives. A
// temporary file that cannot be registered is deleted at once rather than left for nobody.
#include <windows.h>

#include <cstdio>

#include "ardelix/files.h"
#include "ardelix/shell_services.h"
#include "files/stream_table.h"
#include "files/temp_names.h"

namespace {

int32_t OpenStream(const EngineString& path, const char* mode, bool deleteAtExit) {
    if (StreamTableFull()) return 0;
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr) return 0;
    const int32_t handle = RegisterStream(file, path, StreamKind::File, deleteAtExit);
    if (handle == 0 && deleteAtExit) DeleteFileA(path.c_str());
    return handle;
}

}  // namespace

int32_t OpenFileForUpdate(const EngineString& path) {
    return OpenStream(path, "rb+", false);
}

int32_t OpenFileForReading(const EngineString& path) {
    return OpenStream(path, "rb", false);
}

int32_t OpenFileForWriting(const EngineString& path) {
    return OpenStream(path, "wb+", false);
}

int32_t CreateTempFileNamed(const EngineString& name) {
    if (!IsPlainFileName(name.c_str())) return 0;
    const EngineString folder = GetSpecialFolder("tempdir");
    if (folder.IsEmpty()) return 0;
    return OpenStream(folder + name, "wb+", true);
}

int32_t CreateTempFile() {
    if (StreamTableFull()) return 0;
    const EngineString folder = GetSpecialFolder("tempdir");
    char name[MAX_PATH] = {};
    if (folder.IsEmpty() || GetTempFileNameA(folder.c_str(), "ARX", 0, name) == 0) return 0;
    const int32_t handle = OpenStream(name, "wb+", true);
    if (handle == 0) DeleteFileA(name);  // GetTempFileNameA already created it
    return handle;
}

void CloseStream(int32_t stream) {
    StreamRecord* record = LookupStream(stream);
    if (record == nullptr || record->kind != StreamKind::File || !record->file.IsOpen()) return;
    // A temporary stream keeps its entry and path: its file is deleted at shutdown.
    if (record->deleteAtExit)
        record->file.Close();
    else
        RemoveStream(stream);
}
