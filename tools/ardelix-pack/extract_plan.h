// What extracting a pack would create, decided from the pack alone before anything is written:
// every entry and folder name split (by SafeParts of pack_access.h) into parts that cannot leave
// the target folder. Platform-free so that the fuzzer drives exactly the checks the tool makes.
#pragma once

#include <string>
#include <vector>

struct ResourcePack;

using PathParts = std::vector<std::string>;

struct ExtractPlan {
    std::vector<PathParts> entryParts;  // per entry index
    std::vector<std::string> entryPaths;
    std::vector<PathParts> folders;  // 2.10 folders, parents first
};

// Fills the plan for every entry and folder; false with *refusal set ("entry 3 'a\..\b'" or
// "folder '..'", or "entry 3 '?'" with *damaged for a record the reader refuses).
bool PlanExtraction(const ResourcePack* pack, ExtractPlan* plan, std::string* refusal,
                    bool* damaged);
