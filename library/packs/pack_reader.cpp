// The pack reader: opens "1.03" packs (flat, records read lazily) and "2.10" packs (a folder tree
// read whole at open), finds entries by name, loads and decodes their bytes on demand. Every count,
// offset, size and name field is checked against the file, so a damaged pack is refused at open or
// leaves the damaged entry unloaded; nothing is read or allocated beyond what the file holds.
#include "packs/pack_reader.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/gzip_inflate.h"
#include "packs/pack_format.h"
#include "packs/pack_source.h"

namespace pf = packformat;

namespace {

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<uint8_t, FreeDeleter>;

Bytes AllocateBytes(uint64_t size) {
    return Bytes(static_cast<uint8_t*>(std::malloc(size_t(size > 0 ? size : 1))));
}

// Folder trees deeper than this are refused: real packs mirror folder paths that fit in 260
// characters, and a bounded depth keeps tree teardown's recursion small.
constexpr uint32_t kMaxFolderDepth = 256;

bool EqualsIgnoringCase(const std::string& a, const char* b, size_t bLength) {
    if (a.size() != bLength) return false;
    for (size_t i = 0; i < bLength; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The name in a fixed field, or false when the field holds no terminator.
bool NameFromField(const uint8_t* field, size_t fieldSize, std::string* name) {
    const void* nul = std::memchr(field, 0, fieldSize);
    if (nul == nullptr) return false;
    name->assign(reinterpret_cast<const char*>(field),
                 size_t(static_cast<const uint8_t*>(nul) - field));
    return true;
}

std::unique_ptr<char[]> CopyName(const std::string& name) {
    std::unique_ptr<char[]> copy(new char[name.size() + 1]);
    std::memcpy(copy.get(), name.c_str(), name.size() + 1);
    return copy;
}

}  // namespace

struct PackNode {
    PackNode* parent = nullptr;
    std::vector<std::unique_ptr<PackNode>> children;
    std::vector<std::string> folderNames;
    std::vector<std::string> fileNames;
    std::vector<uint32_t> fileOffsets;
    std::vector<Bytes> fileData;
    int32_t firstEntry = 0;  // a node's files have consecutive entry indexes from here
};

struct PackFileRef {
    PackNode* node;
    int32_t position;
};

struct ResourcePack {
    int32_t version = 0;
    std::string path;
    const uint8_t* image = nullptr;  // the caller's bytes of a pack opened from memory, else null
    size_t imageSize = 0;
    std::string openFailure;
    int32_t entryCount = 0;
    std::vector<std::unique_ptr<char[]>> entryNames;
    std::vector<int32_t> entrySizes;
    // 1.03
    std::vector<uint32_t> recordOffsets;
    std::vector<Bytes> entryData;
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

namespace {

// ---- Opening -------------------------------------------------------------------------------

// Opens the pack's bytes again for one operation: its memory image or its file.
bool OpenSource(const ResourcePack* pack, PackSource& source) {
    if (pack->image != nullptr) {
        source.OpenMemory(pack->image, pack->imageSize);
        return true;
    }
    return source.Open(pack->path);
}

const char* Open103(ResourcePack* pack, PackSource& source) {
    uint8_t countField[4];
    if (!source.ReadAt(8, countField, 4)) return "the header is truncated";
    const uint32_t count = pf::ReadLe32(countField);
    if (!source.Holds(pf::kHeader103, uint64_t(count) * 4))
        return "the entry table runs past the end of the file";
    if (count > uint32_t(AllEntries) - 1) return "the entry count is too large";
    std::vector<uint8_t> table(size_t(count) * 4);
    if (count > 0 && !source.ReadAt(pf::kHeader103, table.data(), table.size()))
        return "the entry table cannot be read";
    pack->recordOffsets.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = pf::ReadLe32(&table[size_t(i) * 4]);
        if (!source.Holds(offset, pf::kRecord103)) return "an entry record lies outside the file";
        pack->recordOffsets[i] = offset;
    }
    pack->entryCount = int32_t(count);
    pack->entryData.resize(count);
    pack->entryNames.resize(count);
    pack->entrySizes.assign(count, 0);
    return nullptr;
}

// Reads one folder node at *offset (counts, subfolder entries, file entries) and advances *offset
// past it; its children follow in the file and are read by the caller.
const char* ReadNode(ResourcePack* pack, PackSource& source, uint64_t* offset, PackNode* node,
                     uint32_t* subfolders) {
    uint8_t counts[pf::kNodeCounts210];
    if (!source.ReadAt(*offset, counts, sizeof counts)) return "a folder node is truncated";
    *offset += sizeof counts;
    const uint32_t folders = pf::ReadLe32(counts + 4);
    const uint32_t files = pf::ReadLe32(counts + 8);
    if (!source.Holds(*offset, (uint64_t(folders) + files) * pf::kNodeEntry210))
        return "a folder node's entries run past the end of the file";
    if (uint64_t(files) > uint64_t(pack->entryCount) - pack->fileRefs.size())
        return "the folder tree holds more files than the header's total";

    uint8_t entry[pf::kNodeEntry210];
    node->folderNames.resize(folders);
    for (uint32_t i = 0; i < folders; ++i) {
        if (!source.ReadAt(*offset, entry, sizeof entry)) return "a folder entry cannot be read";
        *offset += sizeof entry;
        if (!NameFromField(entry, pf::kName210, &node->folderNames[i]))
            return "a folder name has no terminator";
    }
    node->firstEntry = int32_t(pack->fileRefs.size());
    node->fileNames.resize(files);
    node->fileOffsets.resize(files);
    node->fileData.resize(files);
    uint8_t sizeField[4];
    for (uint32_t i = 0; i < files; ++i) {
        if (!source.ReadAt(*offset, entry, sizeof entry)) return "a file entry cannot be read";
        *offset += sizeof entry;
        if (!NameFromField(entry, pf::kName210, &node->fileNames[i]))
            return "a file name has no terminator";
        const uint32_t record = pf::ReadLe32(entry + pf::kName210);
        if (!source.ReadAt(record, sizeField, 4) || !source.Holds(record, pf::kRecord210))
            return "a file's data record lies outside the file";
        node->fileOffsets[i] = record;
        const int32_t k = int32_t(pack->fileRefs.size());
        pack->fileRefs.push_back(PackFileRef{node, int32_t(i)});
        pack->entryNames[size_t(k)] = CopyName(node->fileNames[i]);
        pack->entrySizes[size_t(k)] = int32_t(pf::ReadLe32(sizeField));
    }
    node->children.resize(folders);
    *subfolders = folders;
    return nullptr;
}

const char* Open210(ResourcePack* pack, PackSource& source) {
    uint8_t header[pf::kHeader210];
    if (!source.ReadAt(0, header, sizeof header)) return "the header is truncated";
    const uint32_t total = pf::ReadLe32(header + pf::kTotalAt210);
    // Every file takes a 264-byte entry in the tree, which bounds any believable total.
    if (uint64_t(total) * pf::kNodeEntry210 > source.Size() - pf::kHeader210)
        return "the header's file total is larger than the file could hold";
    pack->entryCount = int32_t(total);
    pack->fileRefs.reserve(total);
    pack->entryNames.resize(total);
    pack->entrySizes.assign(total, 0);

    // Depth-first, pre-order, without recursion: each frame is a node whose children are next.
    struct Frame {
        PackNode* node;
        uint32_t nextChild;
        uint32_t childCount;
    };
    std::vector<Frame> stack;
    pack->root = std::make_unique<PackNode>();
    uint64_t offset = pf::kHeader210;
    uint32_t children = 0;
    if (const char* why = ReadNode(pack, source, &offset, pack->root.get(), &children)) return why;
    stack.push_back(Frame{pack->root.get(), 0, children});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.nextChild == top.childCount) {
            stack.pop_back();
            continue;
        }
        if (stack.size() >= kMaxFolderDepth) return "the folder tree is too deep";
        PackNode* parent = top.node;
        auto& slot = parent->children[top.nextChild++];
        slot = std::make_unique<PackNode>();
        slot->parent = parent;
        if (const char* why = ReadNode(pack, source, &offset, slot.get(), &children)) return why;
        stack.push_back(Frame{slot.get(), 0, children});
    }
    if (pack->fileRefs.size() != total)
        return "the header's file total disagrees with the folder tree";
    return nullptr;
}

// ---- Loading -------------------------------------------------------------------------------

// Decodes stored bytes of the given method into exactly size bytes; null when they do not decode
// to that size or the method is unknown.
Bytes DecodeStored(uint8_t method, Bytes stored, uint32_t storedSize, uint32_t size) {
    if (method == pf::kRaw) {
        return storedSize == size ? std::move(stored) : nullptr;
    }
    if (method == pf::kLz) {
        if (size > pf::MaxLzOutput(storedSize)) return nullptr;
        Bytes data = AllocateBytes(size);
        if (!data) return nullptr;
        alignas(4) uint8_t work[BlockCodecWorkSize];
        uint32_t written = 0;
        if (!DecompressBlock(work, stored.get(), storedSize, data.get(), size, &written) ||
            written != size) {
            return nullptr;
        }
        return data;
    }
    if (method == pf::kGzip) {
        uint32_t written = 0;
        Bytes data(GunzipMemoryBlockLimited(stored.get(), storedSize, size, &written));
        return data && written == size ? std::move(data) : nullptr;
    }
    return nullptr;
}

Bytes ReadStored(PackSource& source, uint64_t offset, uint32_t count) {
    if (!source.Holds(offset, count)) return nullptr;
    Bytes bytes = AllocateBytes(count);
    if (!bytes || (count > 0 && !source.ReadAt(offset, bytes.get(), count))) return nullptr;
    return bytes;
}

struct Record103 {
    std::string name;
    uint32_t storedSize;
    uint32_t size;
    uint8_t method;
};

bool ReadRecord103(PackSource& source, uint32_t offset, Record103* record) {
    uint8_t raw[pf::kRecord103];
    if (!source.ReadAt(offset, raw, sizeof raw)) return false;
    if (!NameFromField(raw, pf::kName103, &record->name)) return false;
    record->storedSize = pf::ReadLe32(raw + pf::kStoredSizeAt103);
    record->size = pf::ReadLe32(raw + pf::kSizeAt103);
    record->method = raw[pf::kFlagsAt103] & 0x0F;
    return true;
}

// (Re)loads a 1.03 entry: name and size once its record is readable, data once it decodes.
void Load103(ResourcePack* pack, PackSource& source, int32_t index) {
    const size_t i = size_t(index);
    pack->entryData[i].reset();
    pack->entryNames[i].reset();
    pack->entrySizes[i] = 0;
    Record103 record;
    const uint32_t offset = pack->recordOffsets[i];
    if (!ReadRecord103(source, offset, &record)) return;
    pack->entryNames[i] = CopyName(record.name);
    pack->entrySizes[i] = int32_t(record.size);
    const uint64_t dataAt = uint64_t(offset) + pf::kRecord103;
    // Raw entries are size bytes long whatever the stored size says.
    const uint32_t storedSize = record.method == pf::kRaw ? record.size : record.storedSize;
    if (record.method != pf::kRaw && record.method != pf::kLz) return;
    Bytes stored = ReadStored(source, dataAt, storedSize);
    if (!stored) return;
    pack->entryData[i] = DecodeStored(record.method, std::move(stored), storedSize, record.size);
}

void Load210(PackSource& source, PackNode* node, int32_t position) {
    const size_t p = size_t(position);
    uint8_t raw[pf::kRecord210];
    if (!source.ReadAt(node->fileOffsets[p], raw, sizeof raw)) return;
    const uint32_t size = pf::ReadLe32(raw);
    const uint32_t storedSize = pf::ReadLe32(raw + 4);
    const uint8_t method = raw[8];
    if (method > pf::kGzip) return;
    Bytes stored = ReadStored(source, uint64_t(node->fileOffsets[p]) + pf::kRecord210, storedSize);
    if (!stored) return;
    node->fileData[p] = DecodeStored(method, std::move(stored), storedSize, size);
}

void ReleaseTreeData(PackNode* node) {
    for (auto& data : node->fileData)
        data.reset();
    for (auto& child : node->children) {
        if (child) ReleaseTreeData(child.get());
    }
}

void LoadTree(PackSource& source, PackNode* node) {
    for (size_t p = 0; p < node->fileData.size(); ++p) {
        if (!node->fileData[p]) Load210(source, node, int32_t(p));
    }
    for (auto& child : node->children)
        LoadTree(source, child.get());
}

// 2.10 lookup: one leading and one trailing backslash dropped, folders matched from the root.
int32_t Find210(ResourcePack* pack, const char* name) {
    const char* begin = name;
    const char* end = name + std::strlen(name);
    if (begin != end && *begin == '\\') ++begin;
    if (begin != end && end[-1] == '\\') --end;
    PackNode* node = pack->root.get();
    for (;;) {
        const char* slash = static_cast<const char*>(std::memchr(begin, '\\', size_t(end - begin)));
        if (slash == nullptr) break;
        PackNode* next = nullptr;
        for (size_t f = 0; f < node->folderNames.size(); ++f) {
            if (EqualsIgnoringCase(node->folderNames[f], begin, size_t(slash - begin))) {
                next = node->children[f].get();
                break;
            }
        }
        if (next == nullptr) return -1;
        node = next;
        begin = slash + 1;
    }
    for (size_t p = 0; p < node->fileNames.size(); ++p) {
        if (!EqualsIgnoringCase(node->fileNames[p], begin, size_t(end - begin))) continue;
        if (!node->fileData[p]) {
            PackSource source;
            if (OpenSource(pack, source)) Load210(source, node, int32_t(p));
        }
        return node->firstEntry + int32_t(p);
    }
    return -1;
}

int32_t Find103(ResourcePack* pack, const char* name) {
    PackSource source;
    if (!OpenSource(pack, source)) return -1;
    const size_t nameLength = std::strlen(name);
    for (int32_t i = 0; i < pack->entryCount; ++i) {
        Record103 record;
        if (!ReadRecord103(source, pack->recordOffsets[size_t(i)], &record)) continue;
        if (!EqualsIgnoringCase(record.name, name, nameLength)) continue;
        Load103(pack, source, i);
        return i;
    }
    return -1;
}

void CollectFolders(const PackNode* node, const std::string& prefix,
                    std::vector<std::string>* out) {
    for (size_t f = 0; f < node->folderNames.size(); ++f) {
        std::string path =
            prefix.empty() ? node->folderNames[f] : prefix + "\\" + node->folderNames[f];
        out->push_back(path);
        CollectFolders(node->children[f].get(), path, out);
    }
}

std::string FolderPathOf(const PackNode* node) {
    std::string path;
    for (const PackNode* n = node; n->parent != nullptr; n = n->parent) {
        const PackNode* parent = n->parent;
        for (size_t f = 0; f < parent->children.size(); ++f) {
            if (parent->children[f].get() != n) continue;
            path = path.empty() ? parent->folderNames[f] : parent->folderNames[f] + "\\" + path;
            break;
        }
    }
    return path;
}

}  // namespace

// ---- Public interface -----------------------------------------------------------------------

bool IsPackFile(const char* path) {
    if (path == nullptr) return false;
    PackSource source;
    uint8_t start[8];
    if (!source.Open(path) || !source.ReadAt(0, start, sizeof start)) return false;
    if (std::memcmp(start, pf::kMagic, 4) != 0) return false;
    return std::memcmp(start + 4, pf::kVersion103, 4) == 0 ||
           std::memcmp(start + 4, pf::kVersion210, 4) == 0;
}

namespace {

// Reads the header and the tables behind it from an opened source; a refused pack stays closed
// with the reason kept.
ResourcePack* OpenFrom(ResourcePack* pack, PackSource& source) {
    uint8_t start[8];
    if (!source.ReadAt(0, start, sizeof start) || std::memcmp(start, pf::kMagic, 4) != 0) {
        pack->openFailure = "the file is not a pack";
        return pack;
    }
    const char* why = nullptr;
    if (std::memcmp(start + 4, pf::kVersion103, 4) == 0) {
        pack->version = 103;
        why = Open103(pack, source);
    } else if (std::memcmp(start + 4, pf::kVersion210, 4) == 0) {
        pack->version = 210;
        why = Open210(pack, source);
    } else {
        why = "the pack's version is neither 1.03 nor 2.10";
    }
    if (why != nullptr) pack->Fail(why);
    return pack;
}

}  // namespace

ResourcePack* OpenPack(const char* path) {
    auto* pack = new ResourcePack();
    PackSource source;
    if (path == nullptr || !source.Open(path)) {
        pack->openFailure = "the file cannot be opened";
        return pack;
    }
    OpenFrom(pack, source);
    if (pack->IsOpen()) pack->path = path;
    return pack;
}

ResourcePack* OpenPackMemory(const uint8_t* bytes, size_t size) {
    auto* pack = new ResourcePack();
    if (bytes == nullptr) {
        pack->openFailure = "the file cannot be opened";
        return pack;
    }
    PackSource source;
    source.OpenMemory(bytes, size);
    OpenFrom(pack, source);
    if (pack->IsOpen()) {
        pack->image = bytes;
        pack->imageSize = size;
    }
    return pack;
}

void ClosePack(ResourcePack* pack) {
    delete pack;
}

int32_t GetPackVersion(const ResourcePack* pack) {
    return pack ? pack->version : 0;
}

int32_t GetPackEntryCount(const ResourcePack* pack) {
    return pack && pack->IsOpen() ? pack->entryCount : 0;
}

int32_t FindPackEntry(ResourcePack* pack, const char* name) {
    if (pack == nullptr || !pack->IsOpen() || name == nullptr) return -1;
    return pack->version == 103 ? Find103(pack, name) : Find210(pack, name);
}

int32_t LoadPackEntry(ResourcePack* pack, int32_t index) {
    if (pack == nullptr || !pack->IsOpen()) return -1;
    if (index != AllEntries && !pack->InRange(index)) return -1;
    if (pack->version == 210 && index != AllEntries) {
        const PackFileRef ref = pack->fileRefs[size_t(index)];
        if (ref.node->fileData[size_t(ref.position)]) return index;
    }
    PackSource source;
    if (!OpenSource(pack, source)) return index;
    if (pack->version == 103) {
        if (index == AllEntries) {
            for (int32_t i = 0; i < pack->entryCount; ++i)
                Load103(pack, source, i);
        } else {
            Load103(pack, source, index);
        }
    } else if (index == AllEntries) {
        LoadTree(source, pack->root.get());
    } else {
        const PackFileRef ref = pack->fileRefs[size_t(index)];
        Load210(source, ref.node, ref.position);
    }
    return index;
}

const uint8_t* GetPackEntryData(ResourcePack* pack, int32_t index) {
    if (pack == nullptr || !pack->InRange(index)) return nullptr;
    if (pack->version == 103) {
        if (!pack->entryData[size_t(index)]) LoadPackEntry(pack, index);
        return pack->entryData[size_t(index)].get();
    }
    const PackFileRef ref = pack->fileRefs[size_t(index)];
    return ref.node->fileData[size_t(ref.position)].get();
}

const char* GetPackEntryName(const ResourcePack* pack, int32_t index) {
    if (pack == nullptr || !pack->InRange(index)) return nullptr;
    return pack->entryNames[size_t(index)].get();
}

int32_t GetPackEntrySize(const ResourcePack* pack, int32_t index) {
    if (pack == nullptr || !pack->InRange(index)) return 0;
    return pack->entrySizes[size_t(index)];
}

void ReleasePackEntry(ResourcePack* pack, int32_t index) {
    if (pack == nullptr || !pack->IsOpen()) return;
    if (index == AllEntries) {
        for (auto& name : pack->entryNames)
            name.reset();
        for (auto& size : pack->entrySizes)
            size = 0;
        for (auto& data : pack->entryData)
            data.reset();
        if (pack->root) ReleaseTreeData(pack->root.get());
        return;
    }
    if (!pack->InRange(index)) return;
    if (pack->version == 103) {
        pack->entryData[size_t(index)].reset();
        pack->entryNames[size_t(index)].reset();
        pack->entrySizes[size_t(index)] = 0;
    } else {
        const PackFileRef ref = pack->fileRefs[size_t(index)];
        ref.node->fileData[size_t(ref.position)].reset();
    }
}

// ---- Library-internal interface --------------------------------------------------------------

const std::string& GetPackOpenFailure(const ResourcePack* pack) {
    static const std::string noPack = "no pack";
    return pack ? pack->openFailure : noPack;
}

bool ReadPackEntryInfo(const ResourcePack* pack, int32_t index, PackEntryInfo* info) {
    if (pack == nullptr || !pack->InRange(index)) return false;
    PackSource source;
    if (!OpenSource(pack, source)) return false;
    if (pack->version == 103) {
        Record103 record;
        if (!ReadRecord103(source, pack->recordOffsets[size_t(index)], &record)) return false;
        info->path = record.name;
        info->size = record.size;
        info->storedSize = record.method == pf::kRaw ? record.size : record.storedSize;
        info->method = record.method;
        return true;
    }
    const PackFileRef ref = pack->fileRefs[size_t(index)];
    uint8_t raw[pf::kRecord210];
    if (!source.ReadAt(ref.node->fileOffsets[size_t(ref.position)], raw, sizeof raw)) return false;
    const std::string folder = FolderPathOf(ref.node);
    const std::string& name = ref.node->fileNames[size_t(ref.position)];
    info->path = folder.empty() ? name : folder + "\\" + name;
    info->size = pf::ReadLe32(raw);
    info->storedSize = pf::ReadLe32(raw + 4);
    info->method = raw[8];
    return true;
}

std::vector<std::string> ListPackFolders(const ResourcePack* pack) {
    std::vector<std::string> folders;
    if (pack != nullptr && pack->version == 210)
        CollectFolders(pack->root.get(), std::string(), &folders);
    return folders;
}
