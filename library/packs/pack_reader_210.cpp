// Version 2.10 packs: the whole folder tree read at open, depth-first without recursion and with
// every count checked against the file, then the entries' sizes read from their data records in
// one pass in file order; entries are loaded by their record offsets. Lookups walk the tree folder
// by folder through the folders' name indexes, built for the whole tree by the first lookup;
// entry indexes number the files in tree order.
#include <algorithm>
#include <cstring>
#include <utility>

#include "packs/pack_format.h"
#include "packs/pack_names.h"
#include "packs/pack_reader_shared.h"

namespace pf = packformat;

namespace packreader {

namespace {

// Folder trees deeper than this are refused: real packs mirror folder paths that fit in 260
// characters, and a bounded depth keeps tree teardown's recursion small.
constexpr uint32_t kMaxFolderDepth = 256;

// Reads one folder node at *offset (counts, subfolder entries, file entries) and advances *offset
// past it; its children follow in the file and are read by the caller. Data records are only
// checked to lie inside the file here; their sizes are read afterwards, in file order.
const char* ReadNode(ResourcePack* pack, PackSource& source, uint64_t* offset, PackNode* node,
                     uint32_t* subfolders) {
    uint8_t counts[pf::kNodeCounts210];
    if (!source.ReadAt(*offset, counts, sizeof counts)) return "a folder node is truncated";
    *offset += sizeof counts;
    const uint32_t folders = pf::ReadLe32(counts + pf::kFoldersAt210);
    const uint32_t files = pf::ReadLe32(counts + pf::kFilesAt210);
    if (!source.Holds(*offset, (uint64_t(folders) + files) * pf::kNodeEntry210))
        return "a folder node's entries run past the end of the file";
    if (uint64_t(files) > uint64_t(pack->entryCount) - pack->fileRefs.size())
        return "the folder tree holds more files than the header's total";

    // The entries are inside the file (checked above), so they are read in one go.
    std::vector<uint8_t> entries(size_t(folders + files) * pf::kNodeEntry210);
    if (!source.ReadAt(*offset, entries.data(), entries.size()))
        return folders > 0 ? "a folder entry cannot be read" : "a file entry cannot be read";
    *offset += entries.size();
    const uint8_t* entry = entries.data();
    node->folderNames.resize(folders);
    for (uint32_t i = 0; i < folders; ++i, entry += pf::kNodeEntry210) {
        if (!NameFromField(entry, pf::kName210, &node->folderNames[i]))
            return "a folder name has no terminator";
    }
    node->firstEntry = int32_t(pack->fileRefs.size());
    node->fileNames.resize(files);
    node->fileOffsets.resize(files);
    node->fileData.resize(files);
    for (uint32_t i = 0; i < files; ++i, entry += pf::kNodeEntry210) {
        if (!NameFromField(entry, pf::kName210, &node->fileNames[i]))
            return "a file name has no terminator";
        const uint32_t record = pf::ReadLe32(entry + pf::kName210);
        if (!source.Holds(record, pf::kRecord210))
            return "a file's data record lies outside the file";
        node->fileOffsets[i] = record;
        const int32_t k = int32_t(pack->fileRefs.size());
        pack->fileRefs.push_back(PackFileRef{node, int32_t(i)});
        pack->entryNames[size_t(k)] = CopyName(node->fileNames[i]);
    }
    node->children.resize(folders);
    *subfolders = folders;
    return nullptr;
}

// The decoded size each data record starts with, read for every entry in file order.
const char* ReadEntrySizes(ResourcePack* pack, PackSource& source) {
    std::vector<std::pair<uint32_t, int32_t>> inFileOrder;
    inFileOrder.reserve(pack->fileRefs.size());
    for (size_t k = 0; k < pack->fileRefs.size(); ++k) {
        const PackFileRef ref = pack->fileRefs[k];
        inFileOrder.emplace_back(ref.node->fileOffsets[size_t(ref.position)], int32_t(k));
    }
    std::sort(inFileOrder.begin(), inFileOrder.end());
    uint8_t sizeField[4];
    for (const auto& [record, k] : inFileOrder) {
        if (!source.ReadAt(record, sizeField, 4))
            return "a file's data record lies outside the file";
        pack->entrySizes[size_t(k)] = int32_t(pf::ReadLe32(sizeField));
    }
    return nullptr;
}

// Indexes every folder's subfolder and file names, the first of each folded name kept.
void IndexTree(ResourcePack* pack) {
    std::vector<PackNode*> pending{pack->root.get()};
    while (!pending.empty()) {
        PackNode* node = pending.back();
        pending.pop_back();
        node->folderIndex.reserve(node->folderNames.size());
        for (size_t f = 0; f < node->folderNames.size(); ++f) {
            node->folderIndex.emplace(FoldedName(node->folderNames[f]), int32_t(f));
            pending.push_back(node->children[f].get());
        }
        node->fileIndex.reserve(node->fileNames.size());
        for (size_t p = 0; p < node->fileNames.size(); ++p)
            node->fileIndex.emplace(FoldedName(node->fileNames[p]), int32_t(p));
    }
    pack->indexed = true;
}

// The position of the first subfolder (folder true) or file of node named name ignoring case, or
// -1.
int32_t FindInNode(const PackNode* node, bool folder, std::string_view name) {
    const PackNameIndex& names = folder ? node->folderIndex : node->fileIndex;
    const auto found = names.find(FoldedName(name));
    return found == names.end() ? -1 : found->second;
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
    return ReadEntrySizes(pack, source);
}

void Load210(PackSource& source, PackNode* node, int32_t position) {
    const size_t p = size_t(position);
    uint8_t raw[pf::kRecord210];
    if (!source.ReadAt(node->fileOffsets[p], raw, sizeof raw)) return;
    const uint32_t size = pf::ReadLe32(raw);
    const uint32_t storedSize = pf::ReadLe32(raw + pf::kStoredSizeAt210);
    const uint8_t method = raw[pf::kMethodAt210];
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
    if (!pack->indexed) IndexTree(pack);
    PackNode* node = pack->root.get();
    for (;;) {
        const char* slash = static_cast<const char*>(std::memchr(begin, '\\', size_t(end - begin)));
        if (slash == nullptr) break;
        const int32_t f = FindInNode(node, true, std::string_view(begin, size_t(slash - begin)));
        if (f < 0) return -1;
        node = node->children[size_t(f)].get();
        begin = slash + 1;
    }
    const int32_t p = FindInNode(node, false, std::string_view(begin, size_t(end - begin)));
    if (p < 0) return -1;
    if (!node->fileData[size_t(p)]) Load210(*pack->source, node, p);
    return node->firstEntry + p;
}

bool ReadEntryInfo210(const ResourcePack* pack, PackSource& source, int32_t index,
                      PackEntryInfo* info) {
    const PackFileRef ref = pack->fileRefs[size_t(index)];
    uint8_t raw[pf::kRecord210];
    if (!source.ReadAt(ref.node->fileOffsets[size_t(ref.position)], raw, sizeof raw)) return false;
    const std::string folder = FolderPathOf(ref.node);
    const std::string& name = ref.node->fileNames[size_t(ref.position)];
    info->path = folder.empty() ? name : folder + "\\" + name;
    info->size = pf::ReadLe32(raw);
    info->storedSize = pf::ReadLe32(raw + pf::kStoredSizeAt210);
    info->method = raw[pf::kMethodAt210];
    return true;
}

std::vector<std::string> ListFolders210(const ResourcePack* pack) {
    std::vector<std::string> folders;
    CollectFolders(pack->root.get(), std::string(), &folders);
    return folders;
}

}  // namespace packreader
