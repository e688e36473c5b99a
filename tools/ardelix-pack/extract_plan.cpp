// Name checking for "extract": a hostile or damaged pack is refused as a whole before the first
// file is written, so a refusal never leaves a half-extracted folder behind.
#include "extract_plan.h"

#include "ardelix/packs.h"
#include "packs/pack_reader.h"

bool SafeParts(const std::string& packPath, PathParts* parts) {
    parts->clear();
    size_t start = 0;
    for (;;) {
        const size_t slash = packPath.find('\\', start);
        const std::string part =
            packPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of("/:") != std::string::npos)
            return false;
        for (unsigned char c : part) {
            if (c < 0x20) return false;
        }
        parts->push_back(part);
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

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
