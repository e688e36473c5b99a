// Opening and closing file streams, temporary ones included. Temporary files are made only in the
// temporary folder: a unique name from GetTempFileNameA, or a plain name the program gives. A
// temporary file that cannot be registered is deleted at once rather than left for nobody. Every
// refusal leaves a trace line naming the public function and the path.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "ardelix/files.h"
#include "ardelix/shell_services.h"
#include "core/failure_trace.h"
#include "core/file_errors.h"
#include "files/stream_table.h"
#include "files/temp_names.h"

namespace {

int32_t OpenStream(const EngineString& path, const char* mode, bool deleteAtExit,
                   const char* function) {
    if (StreamTableFull()) {
        TraceFailure("the stream table is full", function, path.c_str());
        return 0;
    }
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr) {
        // The runtime keeps the Win32 error of the failed open beside errno.
        TraceFailedCall("fopen", ResultFromWin32(uint32_t(_doserrno)), function, path.c_str());
        return 0;
    }
    int32_t handle = RegisterStream(file, path, StreamKind::File, deleteAtExit);
    const StreamFile* opened = LookupOpenFile(handle);
    if (opened != nullptr && opened->FailedMeasure() != nullptr) {
        TraceFailedCall(opened->FailedMeasure(), FileErrorResult(), function, path.c_str());
        RemoveStream(handle);
        handle = 0;
    }
    if (handle == 0 && deleteAtExit) DeleteFileA(path.c_str());
    return handle;
}

}  // namespace

int32_t OpenFileForUpdate(const EngineString& path) {
    return OpenStream(path, "rb+", false, "OpenFileForUpdate");
}

int32_t OpenFileForReading(const EngineString& path) {
    return OpenStream(path, "rb", false, "OpenFileForReading");
}

int32_t OpenFileForWriting(const EngineString& path) {
    return OpenStream(path, "wb+", false, "OpenFileForWriting");
}

int32_t CreateTempFileNamed(const EngineString& name) {
    constexpr const char* kFunction = "CreateTempFileNamed";
    if (!IsPlainFileName(name.c_str())) {
        TraceFailure("not a plain file name", kFunction, name.c_str());
        return 0;
    }
    const EngineString folder = GetSpecialFolder("tempdir");
    if (folder.IsEmpty()) return 0;  // GetSpecialFolder traced why
    return OpenStream(folder + name, "wb+", true, kFunction);
}

int32_t CreateTempFile() {
    constexpr const char* kFunction = "CreateTempFile";
    if (StreamTableFull()) {
        TraceFailure("the stream table is full", kFunction);
        return 0;
    }
    const EngineString folder = GetSpecialFolder("tempdir");
    char name[MAX_PATH] = {};
    if (folder.IsEmpty()) return 0;  // GetSpecialFolder traced why
    if (GetTempFileNameA(folder.c_str(), "ARX", 0, name) == 0) {
        TraceFailedCall("GetTempFileNameA", ResultFromWin32(GetLastError()), kFunction,
                        folder.c_str());
        return 0;
    }
    const int32_t handle = OpenStream(name, "wb+", true, kFunction);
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
