// Pack writer: lays out a "1.03" pack (header, record offsets, records with their bytes) or a
// "2.10" pack (header, the whole folder tree depth-first, then one data record per file in entry
// order). The tree is sized before anything is written so every record offset is known up front.
#include "packs/pack_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "ardelix/files.h"
#include "ardelix/packs.h"
#include "core/failure_trace.h"
#include "packs/pack_format.h"
#include "packs/pack_names.h"

namespace pf = packformat;

namespace {

// Empty parts are kept, so a leading, trailing or doubled backslash yields an empty name that
// CheckName later refuses: "\a" gives "" and "a". The result holds at least one part even for an
// empty path, which BuildTree relies on when it takes parts.back().
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('\\', start);
        parts.push_back(
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

// One folder while a 2.10 tree is laid out. folderNames and children run in parallel, as do
// fileNames and files; PutTree pairs them by position, so each pair must grow together.
struct WriterNode {
    std::vector<std::string> folderNames;
    std::vector<std::unique_ptr<WriterNode>> children;
    std::vector<std::string> fileNames;
    std::vector<size_t> files;  // indexes into the layout's files
    // Folded names, so that merging folders and refusing duplicate files cost the same however
    // many names a folder holds.
    std::unordered_map<std::string, WriterNode*> childByName;
    std::unordered_set<std::string> foldedFileNames;

    // Finds or adds a subfolder, ignoring case; the first spelling wins, so "Data" followed by
    // "data" gives one folder stored as "Data". The returned pointer stays valid as children
    // grows, because the vector moves only the owning pointers, not the nodes.
    WriterNode* Child(const std::string& name) {
        auto [slot, added] = childByName.emplace(FoldedName(name), nullptr);
        if (!added) return slot->second;
        folderNames.push_back(name);
        children.push_back(std::make_unique<WriterNode>());
        slot->second = children.back().get();
        return slot->second;
    }
};

bool CheckName(const std::string& name, size_t field, const std::string& path, std::string* error) {
    if (name.empty()) {
        *error = "empty name in pack path '" + path + "'";
        return false;
    }
    // One byte of the field must stay free for the terminator, since NameFromField refuses a field
    // without one and PutName copies the name unchecked. An embedded null is refused because the
    // name would end there when read back.
    if (name.size() >= field || name.find('\0') != std::string::npos) {
        *error = "name '" + name + "' does not fit the " + std::to_string(field - 1) +
                 "-character name field of this pack version";
        return false;
    }
    return true;
}

bool BuildTree(const PackLayout& layout, WriterNode* root, std::string* error) {
    // Listed folders go in before any file, so empty ones reach the pack and their order comes
    // ahead of folders first met in a file's path.
    for (const std::string& folder : layout.folders) {
        WriterNode* node = root;
        for (const std::string& part : SplitPath(folder)) {
            if (!CheckName(part, pf::kName210, folder, error)) return false;
            node = node->Child(part);
        }
    }
    for (size_t i = 0; i < layout.files.size(); ++i) {
        const std::vector<std::string> parts = SplitPath(layout.files[i].path);
        WriterNode* node = root;
        for (size_t p = 0; p < parts.size(); ++p) {
            if (!CheckName(parts[p], pf::kName210, layout.files[i].path, error)) return false;
            // The last part names the file; only the parts before it become folders, so
            // "a\b\c.txt" makes a and b.
            if (p + 1 < parts.size()) node = node->Child(parts[p]);
        }
        // The set belongs to one folder, so equal names in different folders are fine. Within a
        // folder the reader's index keeps the first of each folded name, and a second file could
        // not be found by name.
        if (!node->foldedFileNames.insert(FoldedName(parts.back())).second) {
            *error = "two entries named '" + layout.files[i].path + "' (names ignore case)";
            return false;
        }
        node->fileNames.push_back(parts.back());
        node->files.push_back(i);
    }
    return true;
}

// Must match byte for byte what PutTree appends, because the record offsets stored in the tree
// start after this size. A root with one folder that holds one file takes two nodes of 12 count
// bytes and one 264-byte entry each, 552 in all.
uint64_t TreeBytes(const WriterNode& node) {
    uint64_t bytes = pf::kNodeCounts210 +
                     uint64_t(node.folderNames.size() + node.fileNames.size()) * pf::kNodeEntry210;
    for (const auto& child : node.children)
        bytes += TreeBytes(*child);
    return bytes;
}

// A folder's own files come before those of its subfolders, the order in which the reader numbers
// entries as it meets the nodes. A root file thus precedes a\x even when the layout lists a\x
// first.
void EntryOrder(const WriterNode& node, std::vector<size_t>* order) {
    order->insert(order->end(), node.files.begin(), node.files.end());
    for (const auto& child : node.children)
        EntryOrder(*child, order);
}

// The zero fill supplies both terminator and padding. The name must be shorter than field, which
// CheckName has ensured by now.
void PutName(std::vector<uint8_t>* out, const std::string& name, size_t field) {
    const size_t at = out->size();
    out->resize(at + field, 0);
    std::memcpy(out->data() + at, name.data(), name.size());
}

void PutLe32(std::vector<uint8_t>* out, uint32_t value) {
    const size_t at = out->size();
    out->resize(at + 4);
    pf::WriteLe32(out->data() + at, value);
}

// Appends a node and its descendants; recordOffset[i] is the data record of layout file i.
void PutTree(std::vector<uint8_t>* out, const WriterNode& node,
             const std::vector<uint64_t>& recordOffset) {
    PutLe32(out, 0);
    PutLe32(out, uint32_t(node.folderNames.size()));
    PutLe32(out, uint32_t(node.fileNames.size()));
    for (const std::string& name : node.folderNames) {
        PutName(out, name, pf::kName210);
        // ReadNode takes only the name from a folder entry; it finds the child node by its place
        // in the file, so no offset is recorded.
        PutLe32(out, 0);
    }
    for (size_t f = 0; f < node.fileNames.size(); ++f) {
        PutName(out, node.fileNames[f], pf::kName210);
        // The offset fits 32 bits because WritePackFile refuses larger packs before it builds the
        // tree.
        PutLe32(out, uint32_t(recordOffset[node.files[f]]));
    }
    // Children follow only after all of this node's entries, in folderNames order, since the
    // reader matches nodes to names by position.
    for (const auto& child : node.children)
        PutTree(out, *child, recordOffset);
}

// An entry's bytes as they will be stored; the list of these follows entry order, not the order of
// the layout's files.
struct Encoded {
    uint8_t method = 0;
    std::vector<uint8_t> stored;
};

// Writes the whole image; removes the file again when writing fails.
bool WriteAll(const std::string& outPath, const std::vector<uint8_t>& head,
              const std::vector<Encoded>& records, int version, const PackLayout& layout,
              const std::vector<size_t>& order, std::string* error) {
    std::FILE* file = std::fopen(outPath.c_str(), "wb");
    if (file == nullptr) {
        TraceFailure("cannot create the pack file", "WritePackFile", outPath);
        *error = "cannot create '" + outPath + "'";
        return false;
    }
    bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    for (size_t k = 0; ok && k < order.size(); ++k) {
        const Encoded& e = records[k];
        const PackInputFile& input = layout.files[order[k]];
        std::vector<uint8_t> header;
        // The two versions record the sizes in opposite order: 1.03 puts the stored size first,
        // 2.10 the decoded size. Either header must come to the record size that WritePackFile
        // used for the offsets.
        if (version == 103) {
            PutName(&header, input.path, pf::kName103);
            PutLe32(&header, uint32_t(e.stored.size()));
            PutLe32(&header, uint32_t(input.data.size()));
            header.push_back(e.method);
            header.resize(pf::kRecord103, 0);
        } else {
            PutLe32(&header, uint32_t(input.data.size()));
            PutLe32(&header, uint32_t(e.stored.size()));
            header.push_back(e.method);
        }
        ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
             (e.stored.empty() ||
              std::fwrite(e.stored.data(), 1, e.stored.size(), file) == e.stored.size());
    }
    // Closing flushes what the runtime still buffers, so a full disk may show up only here. It
    // also has to come before the file is removed.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        TraceFailure("cannot write the pack file", "WritePackFile", outPath);
        std::remove(outPath.c_str());
        *error = "cannot write '" + outPath + "'";
    }
    return ok;
}

}  // namespace

std::vector<uint8_t> EncodePackEntry(const std::vector<uint8_t>& data, PackEncoding encoding,
                                     bool allowGzip, uint8_t* method) {
    std::vector<uint8_t> best;
    bool haveBest = false;
    // Candidates come in the order raw, LZ, gzip, so a tie keeps the one quicker to load.
    auto consider = [&](uint8_t m, std::vector<uint8_t> candidate) {
        // A later candidate must be strictly smaller: if LZ turns 10 bytes into 10, the raw form
        // stays.
        if (haveBest && candidate.size() >= best.size()) return;
        best = std::move(candidate);
        *method = m;
        haveBest = true;
    };
    if (encoding == PackEncoding::Raw || encoding == PackEncoding::Smallest)
        consider(pf::kRaw, data);
    if (encoding == PackEncoding::Lz || encoding == PackEncoding::Smallest) {
        // Data that does not compress can grow, so the block gets spare room and is cut to the
        // written length afterwards.
        std::vector<uint8_t> block(data.size() + BlockCodecMaxExpansion);
        std::unique_ptr<uint8_t[]> work(new uint8_t[BlockCodecWorkSize]);
        uint32_t written = 0;
        CompressBlock(work.get(), data.data(), uint32_t(data.size()), block.data(), &written);
        block.resize(written);
        consider(pf::kLz, std::move(block));
    }
    if (allowGzip && (encoding == PackEncoding::Gzip || encoding == PackEncoding::Smallest)) {
        uint32_t size = 0;
        uint8_t* gz = GzipMemoryBlock(data.data(), uint32_t(data.size()), &size);
        if (gz != nullptr) {
            consider(pf::kGzip, std::vector<uint8_t>(gz, gz + size));
            std::free(gz);
        }
    }
    return best;
}

// Checks names and sizes, fixes the entry order, encodes every entry in memory and adds up the
// offsets before the output file is created, so a refused layout leaves an existing file at
// outPath untouched.
bool WritePackFile(const std::string& outPath, int version, const PackLayout& layout,
                   PackEncoding encoding, std::string* error, const PackProgress& progress) {
    if (version != 103 && version != 210) {
        *error = "unknown pack version";
        return false;
    }
    if (version == 103 && encoding == PackEncoding::Gzip) {
        *error = "1.03 packs store entries raw or LZ-compressed only, not gzip";
        return false;
    }
    for (const PackInputFile& file : layout.files) {
        // Leaves room for the codec's expansion below the signed 32-bit limit; the reader keeps
        // entry sizes as int32_t.
        if (file.data.size() > 0x7FFFFFFFu - BlockCodecMaxExpansion) {
            *error = "entry '" + file.path + "' is too large for a pack";
            return false;
        }
    }

    WriterNode root;
    std::vector<size_t> order;
    uint64_t dataStart = 0;
    if (version == 103) {
        std::unordered_set<std::string> seen;
        for (size_t i = 0; i < layout.files.size(); ++i) {
            // A 1.03 pack is flat: the whole path is one name, backslashes included, and
            // layout.folders is not used.
            if (!CheckName(layout.files[i].path, pf::kName103, layout.files[i].path, error))
                return false;
            if (!seen.insert(FoldedName(layout.files[i].path)).second) {
                *error = "two entries named '" + layout.files[i].path + "' (names ignore case)";
                return false;
            }
            order.push_back(i);
        }
        dataStart = pf::kHeader103 + uint64_t(order.size()) * 4;
    } else {
        if (!BuildTree(layout, &root, error)) return false;
        EntryOrder(root, &order);
        dataStart = pf::kHeader210 + TreeBytes(root);
    }

    std::vector<Encoded> records(order.size());
    // Indexed by layout file, whereas records is indexed by entry position; order translates
    // between the two.
    std::vector<uint64_t> recordOffset(layout.files.size());
    uint64_t offset = dataStart;
    const uint64_t recordHeader = version == 103 ? pf::kRecord103 : pf::kRecord210;
    for (size_t k = 0; k < order.size(); ++k) {
        const PackInputFile& input = layout.files[order[k]];
        records[k].stored =
            EncodePackEntry(input.data, encoding, version == 210, &records[k].method);
        // Taken before this entry's size is added. In a 2.10 pack, a first record at 836 with 100
        // stored bytes and its 9-byte header puts the next at 945.
        recordOffset[order[k]] = offset;
        offset += recordHeader + records[k].stored.size();
        if (progress) progress(k + 1, order.size(), input.path);
    }
    // The sum is 64-bit and cannot wrap here; bounding the end of the pack also bounds every
    // record offset cast to 32 bits below.
    if (offset > 0xFFFFFFFFu) {
        *error = "the pack would be larger than the 4 GiB its offsets can address";
        return false;
    }

    // The finished head must be exactly dataStart bytes long, or every recorded offset would miss
    // its record.
    std::vector<uint8_t> head(8);
    std::memcpy(head.data(), pf::kMagic, 4);
    std::memcpy(head.data() + 4, version == 103 ? pf::kVersion103 : pf::kVersion210, 4);
    if (version == 103) {
        PutLe32(&head, uint32_t(order.size()));
        for (size_t k = 0; k < order.size(); ++k)
            PutLe32(&head, uint32_t(recordOffset[order[k]]));
    } else {
        PutLe32(&head, 0);
        PutLe32(&head, 0);
        // Open210 refuses a pack whose total differs from the number of files found in the tree.
        PutLe32(&head, uint32_t(order.size()));
        PutTree(&head, root, recordOffset);
    }
    return WriteAll(outPath, head, records, version, layout, order, error);
}
