// The pack reader: opens "1.03" packs (flat, records read lazily) and "2.10" packs (a folder tree
// read whole at open), keeps the file open until ClosePack, finds entries by name through indexes
// built once, loads and decodes their bytes on demand. Every count,
// offset, size and name field is checked against the file, so a damaged pack is refused at open or
// leaves the damaged entry unloaded; nothing is read or allocated beyond what the file holds. This
// file holds the steps both versions share and the public functions; each version's tables are
// read in a file of its own. A pack that stays closed leaves a trace line with the reason.
#include "packs/pack_reader.h"

#include <cstring>
#include <new>
#include <string>

#include "core/failure_trace.h"
#include "files/gzip_inflate.h"
#include "packs/pack_format.h"
#include "packs/pack_reader_shared.h"

namespace pf = packformat;

// Short enough for the string's own storage, so a pack can say it even when memory has run out.
constexpr const char* kOutOfMemory = "out of memory";

namespace packreader {

Bytes AllocateBytes(uint64_t size) {
    return Bytes(static_cast<uint8_t*>(std::malloc(size_t(size > 0 ? size : 1))));
}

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

Bytes ReadStored(PackSource& source, uint64_t offset, uint32_t count) {
    if (!source.Holds(offset, count)) return nullptr;
    Bytes bytes = AllocateBytes(count);
    if (!bytes || (count > 0 && !source.ReadAt(offset, bytes.get(), count))) return nullptr;
    return bytes;
}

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

}  // namespace packreader

using namespace packreader;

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

// Reads the header and the tables behind it from an opened source, which an accepted pack keeps;
// a refused pack stays closed with the reason kept.
// Why a pack did not open: a read that failed is no verdict on the file, so it is named first.
std::string OpenFailure(const PackSource& source, const char* why) {
    return source.ReadError() != 0 ? "fread failed " + DescribeResult(source.ReadError()) : why;
}

ResourcePack* OpenFrom(ResourcePack* pack, std::unique_ptr<PackSource> owned) {
    PackSource& source = *owned;
    uint8_t start[8];
    if (!source.ReadAt(0, start, sizeof start) || std::memcmp(start, pf::kMagic, 4) != 0) {
        pack->openFailure = OpenFailure(source, "the file is not a pack");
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
    if (why != nullptr) {
        pack->Fail(why);
        pack->openFailure = OpenFailure(source, why);
    } else {
        pack->source = std::move(owned);
    }
    return pack;
}

// A closed pack that stands in when not even the pack object can be allocated, so OpenPack never
// returns null; ClosePack leaves it alone. Closed packs are never written to.
ResourcePack* OutOfMemoryPack() {
    static ResourcePack closed = [] {
        ResourcePack pack;
        pack.openFailure = kOutOfMemory;
        return pack;
    }();
    return &closed;
}

ResourcePack* NewPack() {
    ResourcePack* pack = new (std::nothrow) ResourcePack();
    return pack != nullptr ? pack : OutOfMemoryPack();
}

}  // namespace

ResourcePack* OpenPack(const char* path) {
    ResourcePack* pack = NewPack();
    if (pack == OutOfMemoryPack()) {
        TraceOutOfMemory("OpenPack");
        return pack;
    }
    try {
        auto source = std::make_unique<PackSource>();
        if (path == nullptr) {
            pack->openFailure = "the file cannot be opened";
        } else if (!source->Open(path)) {
            pack->openFailure = "fopen failed " + DescribeResult(source->OpenError());
        } else {
            OpenFrom(pack, std::move(source));
        }
        if (!pack->IsOpen()) TraceFailure(pack->openFailure.c_str(), "OpenPack", path ? path : "");
    } catch (const std::bad_alloc&) {
        pack->Fail(kOutOfMemory);
        TraceOutOfMemory("OpenPack");
    }
    return pack;
}

ResourcePack* OpenPackMemory(const uint8_t* bytes, size_t size) {
    ResourcePack* pack = NewPack();
    if (pack == OutOfMemoryPack()) {
        TraceOutOfMemory("OpenPackMemory");
        return pack;
    }
    try {
        if (bytes == nullptr) {
            pack->openFailure = "the file cannot be opened";
        } else {
            auto source = std::make_unique<PackSource>();
            source->OpenMemory(bytes, size);
            OpenFrom(pack, std::move(source));
        }
        if (!pack->IsOpen()) TraceFailure(pack->openFailure.c_str(), "OpenPackMemory");
    } catch (const std::bad_alloc&) {
        pack->Fail(kOutOfMemory);
        TraceOutOfMemory("OpenPackMemory");
    }
    return pack;
}

void ClosePack(ResourcePack* pack) {
    if (pack != OutOfMemoryPack()) delete pack;
}

int32_t GetPackVersion(const ResourcePack* pack) {
    return pack ? pack->version : 0;
}

int32_t GetPackEntryCount(const ResourcePack* pack) {
    return pack && pack->IsOpen() ? pack->entryCount : 0;
}

int32_t FindPackEntry(ResourcePack* pack, const char* name) {
    if (pack == nullptr || !pack->IsOpen() || name == nullptr) return -1;
    try {
        return pack->version == 103 ? Find103(pack, name) : Find210(pack, name);
    } catch (const std::bad_alloc&) {
        TraceOutOfMemory("FindPackEntry");
        return -1;
    }
}

namespace {

// LoadPackEntry's work once the index is known to be good.
void LoadEntries(ResourcePack* pack, int32_t index) {
    if (pack->version == 210 && index != AllEntries) {
        const PackFileRef ref = pack->fileRefs[size_t(index)];
        if (ref.node->fileData[size_t(ref.position)]) return;
    }
    PackSource& source = *pack->source;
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
}

}  // namespace

int32_t LoadPackEntry(ResourcePack* pack, int32_t index) {
    if (pack == nullptr || !pack->IsOpen()) return -1;
    if (index != AllEntries && !pack->InRange(index)) return -1;
    TakePackReadError(pack);
    try {
        LoadEntries(pack, index);
    } catch (const std::bad_alloc&) {
        TraceOutOfMemory("LoadPackEntry");
        return -1;
    }
    // A read the platform refused leaves the entry unloaded: a failure, not the entry. The reason
    // stays for a mounted loader to name as well.
    if (const int32_t readError = pack->source ? pack->source->ReadError() : 0) {
        TraceFailedCall("fread", readError, "LoadPackEntry");
        return -1;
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

int32_t TakePackReadError(ResourcePack* pack) {
    return pack && pack->source ? pack->source->TakeReadError() : 0;
}

const std::string& GetPackOpenFailure(const ResourcePack* pack) {
    static const std::string noPack = "no pack";
    return pack ? pack->openFailure : noPack;
}

bool ReadPackEntryInfo(const ResourcePack* pack, int32_t index, PackEntryInfo* info) {
    if (pack == nullptr || !pack->InRange(index)) return false;
    try {
        PackSource& source = *pack->source;
        return pack->version == 103 ? ReadEntryInfo103(pack, source, index, info)
                                    : ReadEntryInfo210(pack, source, index, info);
    } catch (const std::bad_alloc&) {
        TraceOutOfMemory("ReadPackEntryInfo");
        return false;
    }
}

std::vector<std::string> ListPackFolders(const ResourcePack* pack) {
    if (pack == nullptr || pack->version != 210) return {};
    try {
        return ListFolders210(pack);
    } catch (const std::bad_alloc&) {
        TraceOutOfMemory("ListPackFolders");
        return {};
    }
}
