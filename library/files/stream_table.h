// The stream table: 256 entries shared by file streams and directory handles, with handle i + 1
// naming entry i. Records are looked up here and nowhere else, so every public stream and folder
// function starts from the same handle check.
#pragma once

#include <windows.h>

#include <cstdio>
#include <memory>

#include "ardelix/strings.h"
#include "files/stream_file.h"

// Open files and folder listings together. Fixed, so handles stay 1 .. 256, and a program that
// never closes its streams gets 0 from its next open instead of running the C runtime out of files.
constexpr int32_t kStreamTableSize = 256;

enum class StreamKind : int32_t { File = 1, Directory = 2 };

struct StreamRecord {
    StreamRecord(std::FILE* f, const EngineString& p, StreamKind k, bool temporary)
        : file(f), path(p), kind(k), deleteAtExit(temporary) {}

    StreamFile file;  // closed for a directory and for a closed temporary stream
    EngineString path;
    StreamKind kind;
    // Directory search: null before the first entry is asked for, INVALID_HANDLE_VALUE when the
    // search found nothing (the listing is then over for good).
    HANDLE findHandle = nullptr;
    bool deleteAtExit;
};

// True when all 256 entries are taken (or the table does not exist).
bool StreamTableFull();
// Takes ownership of file (closing it when the table is full) and returns the handle of a new
// record in the first free entry, or 0.
int32_t RegisterStream(std::FILE* file, const EngineString& path, StreamKind kind,
                       bool deleteAtExit);
// The record of a handle in 1 .. 256, or null.
StreamRecord* LookupStream(int32_t handle);
// The file of a handle that names a file stream whose file is open, or null.
StreamFile* LookupOpenFile(int32_t handle);
// Destroys a record and frees its handle (its file is closed; no file is deleted).
void RemoveStream(int32_t handle);
