// Version 1.03 packs: a flat table of record offsets checked at open, and each entry's record
// (name, sizes, method) read only when the entry is asked for, so opening costs one read however
// many entries the pack holds. The first lookup reads every record once, in file order, into a
// name index; later lookups cost the same however many entries the pack holds.
#include <algorithm>
#include <cstring>
#include <utility>

#include "packs/pack_format.h"
#include "packs/pack_names.h"
#include "packs/pack_reader_shared.h"

namespace pf = packformat;

namespace packreader {

namespace {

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

}  // namespace

const char* Open103(ResourcePack* pack, PackSource& source) {
    uint8_t countField[4];
    if (!source.ReadAt(pf::kCountAt103, countField, 4)) return "the header is truncated";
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

namespace {

// Keeps, for each folded name, the lowest entry whose record is readable and names it, as a walk
// from entry 0 would meet it; records that cannot be read are passed over as that walk does.
void BuildNameIndex103(ResourcePack* pack, PackSource& source) {
    std::vector<std::pair<uint32_t, int32_t>> inFileOrder;
    inFileOrder.reserve(size_t(pack->entryCount));
    for (int32_t i = 0; i < pack->entryCount; ++i)
        inFileOrder.emplace_back(pack->recordOffsets[size_t(i)], i);
    std::sort(inFileOrder.begin(), inFileOrder.end());
    pack->nameIndex.reserve(inFileOrder.size());
    for (const auto& [offset, i] : inFileOrder) {
        Record103 record;
        if (!ReadRecord103(source, offset, &record)) continue;
        auto [slot, added] = pack->nameIndex.emplace(FoldedName(record.name), i);
        if (!added && i < slot->second) slot->second = i;
    }
    pack->indexed = true;
}

}  // namespace

int32_t Find103(ResourcePack* pack, const char* name) {
    PackSource& source = *pack->source;
    if (!pack->indexed) BuildNameIndex103(pack, source);
    const auto found = pack->nameIndex.find(FoldedName(name));
    if (found == pack->nameIndex.end()) return -1;
    Load103(pack, source, found->second);
    return found->second;
}

bool ReadEntryInfo103(const ResourcePack* pack, PackSource& source, int32_t index,
                      PackEntryInfo* info) {
    Record103 record;
    if (!ReadRecord103(source, pack->recordOffsets[size_t(index)], &record)) return false;
    info->path = record.name;
    info->size = record.size;
    info->storedSize = record.method == pf::kRaw ? record.size : record.storedSize;
    info->method = record.method;
    return true;
}

}  // namespace packreader
