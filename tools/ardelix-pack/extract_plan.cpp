// Name checking for "extract": a hostile or damaged pack is refused as a whole before the first
// file is written, so a refusal never leaves a half-extracted folder behind.
#include "extract_plan.h"

#include "ardelix/packs.h"
#include "pack_access.h"
#include "packs/pack_reader.h"

bool PlanExtraction(const ResourcePack* pack, ExtractPlan* plan, std::string* refusal,
                    bool* damaged) {
    *damaged = false;
    const int32_t count = GetPackEntryCount(pack);
    plan->entryParts.assign(static_cast<size_t>(count), {});
    plan->entryPaths.assign(static_cast<size_t>(count), {});
    plan->folders.clear();
    for (int32_t i = 0; i < count; ++i) {
        PackEntryInfo info;
        if (!ReadPackEntryInfo(pack, i, &info)) {
            *refusal = "entry " + std::to_string(i) + " '?'";
            *damaged = true;
            return false;
        }
        plan->entryPaths[size_t(i)] = info.path;
        if (!SafeParts(info.path, &plan->entryParts[size_t(i)])) {
            *refusal = "entry " + std::to_string(i) + " '" + info.path + "'";
            return false;
        }
    }
    for (const std::string& folder : ListPackFolders(pack)) {
        PathParts parts;
        if (!SafeParts(folder, &parts)) {
            *refusal = "folder '" + folder + "'";
            return false;
        }
        plan->folders.push_back(parts);
    }
    return true;
}
