// The one stream table, made when a display mode is entered. At shutdown every file is closed
// before a temporary one is deleted: Windows refuses to delete a file that is still open, which
// would leave temporary files behind.
#include "files/stream_table.h"

#include <array>

#include "core/failure_trace.h"
#include "files/files_lifecycle.h"

namespace {

struct StreamTable {
    int32_t count = 0;
    std::array<std::unique_ptr<StreamRecord>, kStreamTableSize> entries;
};

std::unique_ptr<StreamTable> table;

void DestroyRecord(std::unique_ptr<StreamRecord>& record) {
    record->file.Close();
    // A temporary file its user erased already (a released movie's) is no failure.
    if (record->deleteAtExit && !DeleteFileA(record->path.c_str()) &&
        GetLastError() != ERROR_FILE_NOT_FOUND) {
        TraceFailedCall("DeleteFileA", ResultFromWin32(GetLastError()), "StopStreamTable",
                        record->path.c_str());
    }
    if (record->findHandle != nullptr && record->findHandle != INVALID_HANDLE_VALUE)
        FindClose(record->findHandle);
    record.reset();
}

}  // namespace

void StartStreamTable() {
    StopStreamTable();
    table = std::make_unique<StreamTable>();
}

void StopStreamTable() {
    if (!table) return;
    for (std::unique_ptr<StreamRecord>& record : table->entries)
        if (record) DestroyRecord(record);
    table.reset();
}

bool StreamTableFull() {
    return !table || table->count >= kStreamTableSize;
}

int32_t RegisterStream(std::FILE* file, const EngineString& path, StreamKind kind,
                       bool deleteAtExit) {
    auto record = std::make_unique<StreamRecord>(file, path, kind, deleteAtExit);
    if (StreamTableFull()) return 0;  // the record closes the file as it goes
    for (int32_t i = 0; i < kStreamTableSize; ++i) {
        if (!table->entries[i]) {
            table->entries[i] = std::move(record);
            ++table->count;
            return i + 1;
        }
    }
    return 0;
}

StreamRecord* LookupStream(int32_t handle) {
    if (!table || handle < 1 || handle > kStreamTableSize) return nullptr;
    return table->entries[handle - 1].get();
}

StreamFile* LookupOpenFile(int32_t handle) {
    StreamRecord* record = LookupStream(handle);
    if (record == nullptr || record->kind != StreamKind::File || !record->file.IsOpen())
        return nullptr;
    return &record->file;
}

void RemoveStream(int32_t handle) {
    StreamRecord* record = LookupStream(handle);
    if (record == nullptr) return;
    std::unique_ptr<StreamRecord>& entry = table->entries[handle - 1];
    if (entry->findHandle != nullptr && entry->findHandle != INVALID_HANDLE_VALUE)
        FindClose(entry->findHandle);
    entry.reset();
    --table->count;
}
