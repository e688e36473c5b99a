// Fuzzes the pack tool's "extract" path: the first input byte picks the version ("1.03" when even,
// "2.10" when odd), the rest follows the magic and version in an exactly sized pack image the
// reader reads from memory. Whatever the plan accepts must stay inside the target folder, and every
// entry is then loaded and read in full the way the tool writes it out.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "ardelix/packs.h"
#include "extract_plan.h"
#include "packs/pack_reader.h"

namespace {

// A planned path that, joined under the target folder, ends up anywhere else is a finding.
void CheckInside(const PathParts& parts) {
    const std::filesystem::path root = "/target";
    std::filesystem::path joined = root;
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of("/\\:") != std::string::npos)
            __builtin_trap();
        joined /= part;
    }
    const std::string normal = joined.lexically_normal().string();
    if (normal.rfind("/target/", 0) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t imageSize = size + 7;
    std::unique_ptr<uint8_t[]> image(new uint8_t[imageSize]);
    std::memcpy(image.get(), "ZQPK", 4);
    std::memcpy(image.get() + 4, data[0] % 2 == 0 ? "1.03" : "2.10", 4);
    if (size > 1) std::memcpy(image.get() + 8, data + 1, size - 1);

    ResourcePack* pack = OpenPackMemory(image.get(), imageSize);
    ExtractPlan plan;
    std::string refusal;
    bool damaged = false;
    if (PlanExtraction(pack, &plan, &refusal, &damaged)) {
        for (const PathParts& folder : plan.folders)
            CheckInside(folder);
        volatile uint32_t sink = 0;
        for (size_t i = 0; i < plan.entryParts.size(); ++i) {
            CheckInside(plan.entryParts[i]);
            const int32_t index = static_cast<int32_t>(i);
            LoadPackEntry(pack, index);
            if (const uint8_t* bytes = GetPackEntryData(pack, index)) {
                const int32_t n = GetPackEntrySize(pack, index);
                for (int32_t b = 0; b < n; ++b)
                    sink = sink + bytes[b];
            }
            ReleasePackEntry(pack, index);
        }
    } else if (refusal.empty()) {
        __builtin_trap();  // a refusal always says what was refused
    }
    ClosePack(pack);
    return 0;
}
