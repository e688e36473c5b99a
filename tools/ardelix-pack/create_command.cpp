// "create": gathers the named files and folders (folder contents in sorted order, so the same
// inputs always give the same pack), names them with backslash paths and hands them to the
// library's pack writer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "commands.h"
#include "pack_access.h"
#include "packs/pack_writer.h"
#include "tool_output.h"

namespace fs = std::filesystem;

namespace {

// An omitted option keeps these defaults: 210 stands for pack version 2.10 (103 for 1.03), and
// Smallest is what "--method auto" selects.
struct CreateOptions {
    int version = 210;
    PackEncoding encoding = PackEncoding::Smallest;
    std::string output;
    std::vector<std::string> inputs;
};

// Options must come before the output name, because the first word that does not start with "--"
// ends the scan. For "--version 1.03 out.qdf a b" the loop stops at i = 2, so out.qdf becomes the
// output and a and b the inputs. A repeated option keeps its last value. On false the reason is
// already reported and RunCreate only returns the usage code.
bool ParseOptions(const Arguments& args, CreateOptions* options) {
    size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& option = args[i];
        // Stepping over "--" ends the options, so the output or an input may itself have a name
        // that starts with "--".
        if (option == "--") {
            ++i;
            break;
        }
        // This check must come before args[++i] below, which would otherwise read past the last
        // word.
        if (i + 1 >= args.size()) {
            ReportError("option " + option + " needs a value");
            return false;
        }
        const std::string& value = args[++i];
        if (option == "--version") {
            if (value == "1.03")
                options->version = 103;
            else if (value == "2.10")
                options->version = 210;
            else {
                ReportError("unknown pack version '" + value + "' (1.03 or 2.10)");
                return false;
            }
        } else if (option == "--method") {
            if (value == "raw")
                options->encoding = PackEncoding::Raw;
            else if (value == "lz")
                options->encoding = PackEncoding::Lz;
            else if (value == "gzip")
                options->encoding = PackEncoding::Gzip;
            else if (value == "auto")
                options->encoding = PackEncoding::Smallest;
            else {
                ReportError("unknown method '" + value + "' (raw, lz, gzip or auto)");
                return false;
            }
        } else {
            ReportError("unknown option '" + option + "' (try --help)");
            return false;
        }
    }
    // The scan never moves i past args.size(), so this unsigned subtraction cannot wrap.
    if (args.size() - i < 2) {
        ReportError("create needs an output pack and at least one file or folder (try --help)");
        return false;
    }
    options->output = args[i++];
    options->inputs.assign(args.begin() + long(i), args.end());
    return true;
}

// Fills the caller's layout, which it does not own and which must outlive it. After a false return
// the layout may be partly filled, so RunCreate stops without writing it.
class Gatherer {
public:
    Gatherer(PackLayout* layout, const fs::path& output) : layout(layout), output(output) {}

    // A file is stored under its last name only, so "a/b.txt" becomes "b.txt". A folder "art" is
    // recorded as "art" and its files as "art\x.tga".
    bool AddArgument(const std::string& argument) {
        const fs::path path(argument);
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) {
            ReportError("cannot find '" + argument + "'");
            return false;
        }
        if (fs::is_regular_file(status)) return AddFile(path, path.filename().string());
        if (!fs::is_directory(status)) {
            ReportError("'" + argument + "' is neither a file nor a folder");
            return false;
        }
        // "art/." has the file name ".", so its contents get an empty prefix and no entry for the
        // folder itself.
        if (path.filename() == ".") return AddFolderContents(path, "");
        std::string name = path.filename().string();
        if (name.empty()) name = path.parent_path().filename().string();  // "dir/" names dir
        // "/" and ".." leave no name to store, so their contents go to the top of the pack too.
        if (name.empty() || name == "..") return AddFolderContents(path, "");
        if (!CheckName(name, argument)) return false;
        // Recorded before the contents, so a parent precedes its children and an empty folder is
        // still listed.
        layout->folders.push_back(name);
        return AddFolderContents(path, name);
    }

private:
    PackLayout* layout;
    fs::path output;

    // Where the file system allows a backslash in a name, a file called "a\b" would otherwise turn
    // into a file b inside a folder a.
    static bool CheckName(const std::string& name, const std::string& where) {
        if (name.find('\\') != std::string::npos) {
            ReportError("'" + where +
                        "': a backslash in a name would be read as a pack folder separator");
            return false;
        }
        return true;
    }

    // Loads the whole content at once, so the layout holds every input in memory before the pack
    // is written.
    bool AddFile(const fs::path& path, const std::string& packPath) {
        std::error_code ec;
        // A pack left by an earlier run may lie inside a folder being packed. The comparison is by
        // file identity, so "./out.qdf" and "out.qdf" count as the same file.
        if (fs::exists(output, ec) && fs::equivalent(path, output, ec))
            return true;  // never pack the pack itself
        if (!CheckName(path.filename().string(), path.string())) return false;
        PackInputFile file;
        file.path = packPath;
        std::string why;
        if (!ReadWholeFile(path, &file.data, &why)) {
            ReportError("cannot read '" + path.string() + "': " + why);
            return false;
        }
        layout->files.push_back(std::move(file));
        return true;
    }

    bool AddFolderContents(const fs::path& folder, const std::string& packPrefix) {
        std::error_code ec;
        std::vector<fs::path> children;
        // Errors arrive in ec instead of as exceptions, and the loop tests ec before it touches
        // the iterator.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(it->path());
        if (ec) {
            ReportError("cannot read folder '" + folder.string() + "'");
            return false;
        }
        // Directory iteration has no guaranteed order. The names compare byte by byte, so "B.txt"
        // comes before "a.txt" whatever the locale.
        std::sort(children.begin(), children.end(), [](const fs::path& a, const fs::path& b) {
            return a.filename().string() < b.filename().string();
        });
        for (const fs::path& child : children) {
            const std::string name = child.filename().string();
            if (!CheckName(name, child.string())) return false;
            const std::string packPath = packPrefix.empty() ? name : packPrefix + "\\" + name;
            const fs::file_status status = fs::status(child, ec);
            if (fs::is_directory(status)) {
                layout->folders.push_back(packPath);
                if (!AddFolderContents(child, packPath)) return false;
            } else if (fs::is_regular_file(status)) {
                if (!AddFile(child, packPath)) return false;
            } else {
                // A device, a socket or a dangling link stops the whole run rather than being left
                // out silently.
                ReportError("'" + child.string() + "' is neither a file nor a folder");
                return false;
            }
        }
        return true;
    }
};

}  // namespace

// All inputs are gathered before the writer is called, so a missing or unreadable input fails
// before WritePackFile starts.
int RunCreate(const Arguments& args) {
    CreateOptions options;
    if (!ParseOptions(args, &options)) return kExitUsage;
    PackLayout layout;
    Gatherer gatherer(&layout, options.output);
    for (const std::string& input : options.inputs) {
        if (!gatherer.AddArgument(input)) return kExitFailure;
    }
    uint64_t inputBytes = 0;
    for (const PackInputFile& file : layout.files)
        inputBytes += file.data.size();
    ProgressLine progress(inputBytes);
    std::string error;
    const bool ok = WritePackFile(options.output, options.version, layout, options.encoding, &error,
                                  [&](size_t done, size_t total, const std::string& name) {
                                      progress.Update(done, total, name);
                                  });
    if (!ok) {
        ReportError(error);
        return kExitFailure;
    }
    return kExitOk;
}
