// What the pack reader's parts share: the open pack with its per-format tables and its source
// (held open from OpenPack to ClosePack), the folder tree of a "2.10" pack, the name indexes both
// formats build on their first lookup, and the steps both formats take (reading a name field,
// reading and decoding an entry's stored bytes). pack_reader.cpp holds the public functions and
// hands format work to pack_reader_103.cpp and pack_reader_210.cpp.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "packs/pack_reader.h"
#include "packs/pack_source.h"

namespace packreader {

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
// Entry bytes are malloc'ed: the gzip decoder hands over blocks of its own that way.
using Bytes = std::unique_ptr<uint8_t, FreeDeleter>;

}  // namespace packreader

// Folded name (pack_names.h) to the position of the first name that folds to it.
using PackNameIndex = std::unordered_map<std::string, int32_t>;

struct PackNode {
    PackNode* parent = nullptr;
    std::vector<std::unique_ptr<PackNode>> children;
    std::vector<std::string> folderNames;
    std::vector<std::string> fileNames;
    std::vector<uint32_t> fileOffsets;
    std::vector<packreader::Bytes> fileData;
    int32_t firstEntry = 0;  // a node's files have consecutive entry indexes from here
    // Built for every folder by the pack's first lookup.
    PackNameIndex folderIndex;
    PackNameIndex fileIndex;
};

struct PackFileRef {
    PackNode* node;
    int32_t position;
};

struct ResourcePack {
    int32_t version = 0;
    std::string openFailure;
    // The file (or memory image) every operation reads; null while the pack is closed.
    std::unique_ptr<PackSource> source;
    int32_t entryCount = 0;
    std::vector<std::unique_ptr<char[]>> entryNames;
    std::vector<int32_t> entrySizes;
    // 1.03
    std::vector<uint32_t> recordOffsets;
    std::vector<packreader::Bytes> entryData;
    // 1.03: built by the first lookup in one pass over the records; kept apart from the names the
    // getters report, which appear only as entries are loaded. 2.10: the nodes' indexes are built.
    bool indexed = false;
    PackNameIndex nameIndex;
    // 2.10
    std::vector<PackFileRef> fileRefs;
    std::unique_ptr<PackNode> root;

    bool IsOpen() const { return version != 0; }
    bool InRange(int32_t index) const { return IsOpen() && index >= 0 && index < entryCount; }

    void Fail(const char* why) {
        *this = ResourcePack();
        openFailure = why;
    }
};

namespace packreader {

// ---- Shared steps (pack_reader.cpp) ---------------------------------------------------------

Bytes AllocateBytes(uint64_t size);
// The name in a fixed field, or false when the field holds no terminator.
bool NameFromField(const uint8_t* field, size_t fieldSize, std::string* name);
std::unique_ptr<char[]> CopyName(const std::string& name);
// count stored bytes at offset, or null when they are not all inside the pack.
Bytes ReadStored(PackSource& source, uint64_t offset, uint32_t count);
// Decodes stored bytes of the given method into exactly size bytes; null when they do not decode
// to that size or the method is unknown.
Bytes DecodeStored(uint8_t method, Bytes stored, uint32_t storedSize, uint32_t size);

// ---- Version 1.03 (pack_reader_103.cpp): flat, records read when an entry is asked for ------

// Reads the entry table; the reason the pack is refused, or null.
const char* Open103(ResourcePack* pack, PackSource& source);
// (Re)loads an entry: name and size once its record is readable, data once it decodes.
void Load103(ResourcePack* pack, PackSource& source, int32_t index);
// The first entry whose readable record names name (ignoring case), loaded; -1 when none does.
int32_t Find103(ResourcePack* pack, const char* name);
bool ReadEntryInfo103(const ResourcePack* pack, PackSource& source, int32_t index,
                      PackEntryInfo* info);

// ---- Version 2.10 (pack_reader_210.cpp): a folder tree read whole at open --------------------

// Reads the whole folder tree; the reason the pack is refused, or null.
const char* Open210(ResourcePack* pack, PackSource& source);
// Loads the file at position of node; it stays unloaded when its bytes are damaged.
void Load210(PackSource& source, PackNode* node, int32_t position);
// Loads every file of the tree below node that is not loaded yet.
void LoadTree(PackSource& source, PackNode* node);
// Frees the loaded bytes of every file below node.
void ReleaseTreeData(PackNode* node);
// A backslash path looked up folder by folder from the root, its file loaded; -1 when missing.
int32_t Find210(ResourcePack* pack, const char* name);
bool ReadEntryInfo210(const ResourcePack* pack, PackSource& source, int32_t index,
                      PackEntryInfo* info);
// Every folder as a backslash path, parents before children.
std::vector<std::string> ListFolders210(const ResourcePack* pack);

}  // namespace packreader
