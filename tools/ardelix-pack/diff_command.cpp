// "diff": tells whether a pack still matches the folder it was made from. Entries are decoded
// through the library's reader and compared byte for byte with the files under the folder; files
// the pack lacks are found by walking the folder, with names compared case-sensitively. Empty
// folders are not compared: version 1.03 cannot hold them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "commands.h"
#include "pack_access.h"
#include "packs/pack_reader.h"
#include "tool_output.h"

namespace fs = std::filesystem;

namespace {

// Every regular file under root as a pack path (backslash-separated), sorted.
bool ListFolderFiles(const fs::path& root, std::set<std::string>* names) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name;
        for (const fs::path& part : fs::relative(it->path(), root, ec))
            name += (name.empty() ? "" : "\\") + part.string();
        names->insert(name);
    }
    return !ec;
}

}  // namespace

int RunDiff(const Arguments& args) {
    if (args.size() != 2) {
        ReportError("diff needs a pack and a folder (try diff --help)");
        return kExitUsage;
    }
    const fs::path root(args[1]);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        ReportError("cannot find folder '" + args[1] + "'");
        return kExitFailure;
    }
    PackHandle pack = OpenOrReport(args[0]);
    if (!pack) return kExitFailure;
    std::set<std::string> folderFiles;
    if (!ListFolderFiles(root, &folderFiles)) {
        ReportError("cannot read folder '" + args[1] + "'");
        return kExitFailure;
    }

    int status = kExitOk;
    const int32_t count = GetPackEntryCount(pack.get());
    ProgressLine progress(FileSizeOrZero(args[0]));
    for (int32_t i = 0; i < count; ++i) {
        PackEntryInfo info;
        std::vector<std::string> parts;
        if (!ReadPackEntryInfo(pack.get(), i, &info) || !SafeParts(info.path, &parts)) {
            ReportError("entry " + std::to_string(i) + " is damaged");
            return kExitFailure;
        }
        progress.Update(size_t(i) + 1, size_t(count), info.path);
        fs::path file = root;
        for (const std::string& part : parts)
            file /= part;
        if (folderFiles.erase(info.path) == 0) {
            std::printf("only in pack: %s\n", info.path.c_str());
            status = kExitDifferent;
            continue;
        }
        LoadPackEntry(pack.get(), i);
        const uint8_t* data = GetPackEntryData(pack.get(), i);
        if (data == nullptr) {
            ReportError("entry " + std::to_string(i) + " '" + info.path + "' is damaged");
            return kExitFailure;
        }
        std::vector<uint8_t> bytes;
        std::string why;
        if (!ReadWholeFile(file, &bytes, &why)) {
            ReportError("cannot read '" + file.string() + "': " + why);
            return kExitFailure;
        }
        const size_t size = size_t(GetPackEntrySize(pack.get(), i));
        if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) {
            std::printf("differs: %s\n", info.path.c_str());
            status = kExitDifferent;
        }
        ReleasePackEntry(pack.get(), i);
    }
    for (const std::string& name : folderFiles) {
        std::printf("only in folder: %s\n", name.c_str());
        status = kExitDifferent;
    }
    return status;
}
