// "list", "extract" and "verify": everything that reads a pack goes through the library's reader,
// so the tool accepts and refuses exactly what programs do. Extraction checks every entry name
// before writing anything, so a hostile name cannot place a file outside the target folder.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "ardelix/packs.h"
#include "commands.h"
#include "extract_plan.h"
#include "pack_access.h"
#include "packs/pack_reader.h"
#include "tool_output.h"

namespace fs = std::filesystem;

namespace {

// An unlisted method still gets a word, so list can print a row for it.
const char* MethodName(uint8_t method) {
    switch (method) {
        case 0:
            return "raw";
        case 1:
            return "lz";
        case 2:
            return "gzip";
        default:
            return "unknown";
    }
}

// Appending an absolute part would replace the path built so far, so the parts must have passed
// SafeParts, which refuses "/" and ":".
fs::path JoinUnder(const fs::path& root, const std::vector<std::string>& parts) {
    fs::path path = root;
    for (const std::string& part : parts)
        path /= part;
    return path;
}

// An existing file is overwritten. With size 0 nothing is written, yet opening it still creates
// the empty file.
bool WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here after
    // fwrite succeeded.
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

std::string Describe(int32_t index, const std::string& path) {
    return "entry " + std::to_string(index) + " '" + path + "'";
}

// Both bounds are inclusive: extract passes 1 and 2 because its folder is optional.
bool ExpectArgs(const Arguments& args, size_t least, size_t most, const char* command) {
    if (args.size() >= least && args.size() <= most) return true;
    ReportError(std::string("wrong arguments for ") + command + " (try --help)");
    return false;
}

}  // namespace

// A damaged record keeps its row, with "?" and dashes in the columns, and turns the exit code to 1
// without stopping the list.
int RunList(const Arguments& args) {
    if (!ExpectArgs(args, 1, 1, "list")) return kExitUsage;
    PackHandle pack = OpenOrReport(args[0]);
    if (!pack) return kExitFailure;
    int status = kExitOk;
    std::printf("index\tname\tsize\tstored\tmethod\n");
    for (int32_t i = 0; i < GetPackEntryCount(pack.get()); ++i) {
        PackEntryInfo info;
        if (!ReadPackEntryInfo(pack.get(), i, &info)) {
            std::printf("%d\t?\t-\t-\tdamaged\n", i);
            status = kExitFailure;
            continue;
        }
        std::printf("%d\t%s\t%u\t%u\t%s\n", i, info.path.c_str(), unsigned(info.size),
                    unsigned(info.storedSize), MethodName(info.method));
    }
    return status;
}

// Goes on after a damaged entry so that each one is named, then reports the total and returns 1 if
// there were any.
int RunVerify(const Arguments& args) {
    if (!ExpectArgs(args, 1, 1, "verify")) return kExitUsage;
    PackHandle pack = OpenOrReport(args[0]);
    if (!pack) return kExitFailure;
    const int32_t count = GetPackEntryCount(pack.get());
    int32_t damaged = 0;
    ProgressLine progress(FileSizeOrZero(args[0]));
    for (int32_t i = 0; i < count; ++i) {
        PackEntryInfo info;
        const bool readable = ReadPackEntryInfo(pack.get(), i, &info);
        const std::string what = Describe(i, readable ? info.path : "?");
        progress.Update(size_t(i) + 1, size_t(count), info.path);
        // Each entry is loaded, tested and released before the next, so decoded contents do not
        // pile up. Null data after the load means the entry could not be decoded.
        LoadPackEntry(pack.get(), i);
        if (!readable || GetPackEntryData(pack.get(), i) == nullptr) {
            ReportError(what + " is damaged");
            ++damaged;
        }
        ReleasePackEntry(pack.get(), i);
    }
    if (damaged > 0) {
        ReportError(args[0] + ": " + std::to_string(damaged) + " of " + std::to_string(count) +
                    " entries damaged");
        return kExitFailure;
    }
    std::printf("%s: %d entries OK\n", args[0].c_str(), count);
    return kExitOk;
}

// Works in two stages: PlanExtraction checks all names, and only then are folders and files made.
// A refusal in the first stage writes nothing, while a damaged content or failed write in the
// second is reported and the remaining entries still come out, with exit code 1.
int RunExtract(const Arguments& args) {
    if (!ExpectArgs(args, 1, 2, "extract")) return kExitUsage;
    PackHandle pack = OpenOrReport(args[0]);
    if (!pack) return kExitFailure;
    const fs::path root = args.size() > 1 ? fs::path(args[1]) : fs::path(".");
    const int32_t count = GetPackEntryCount(pack.get());

    // Every name is checked before anything is written.
    ExtractPlan plan;
    std::string refusal;
    bool damaged = false;
    if (!PlanExtraction(pack.get(), &plan, &refusal, &damaged)) {
        // The two cases need different words: a record the reader cannot read is damage, while a
        // readable name that SafeParts rejects is a refusal.
        if (damaged)
            ReportError(refusal + " is damaged; nothing extracted");
        else
            ReportError("refusing " + refusal + ": it would not land inside '" + root.string() +
                        "'; nothing extracted");
        return kExitFailure;
    }
    const auto& entryParts = plan.entryParts;
    const auto& entryPaths = plan.entryPaths;
    const auto& folders = plan.folders;

    std::error_code ec;
    // A folder that already exists is no error, so extracting over an earlier result works.
    fs::create_directories(root, ec);
    // Made from the pack's own folder list, so folders without any files are created too.
    for (const auto& parts : folders)
        fs::create_directories(JoinUnder(root, parts), ec);
    int status = kExitOk;
    ProgressLine progress(FileSizeOrZero(args[0]));
    for (int32_t i = 0; i < count; ++i) {
        const auto& parts = entryParts[size_t(i)];
        progress.Update(size_t(i) + 1, size_t(count), entryPaths[size_t(i)]);
        LoadPackEntry(pack.get(), i);
        const uint8_t* data = GetPackEntryData(pack.get(), i);
        if (data == nullptr) {
            ReportError(Describe(i, entryPaths[size_t(i)]) + " is damaged; not extracted");
            status = kExitFailure;
            continue;
        }
        const fs::path target = JoinUnder(root, parts);
        // Entries can name folders that the pack does not list, as in version 1.03, so "a\b.txt"
        // creates a first. A single part lies directly in root, which was handled above.
        if (parts.size() > 1) fs::create_directories(target.parent_path(), ec);
        if (!WriteFile(target, data, size_t(GetPackEntrySize(pack.get(), i)))) {
            ReportError("cannot write '" + target.string() + "'");
            status = kExitFailure;
        }
        ReleasePackEntry(pack.get(), i);
    }
    return status;
}
