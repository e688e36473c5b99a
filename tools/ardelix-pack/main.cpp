// ardelix-pack: command-line front end over the library's pack reader and writer. The command line
// is a stable interface (the game's build calls "create"), so options only ever get added.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "tool_output.h"

namespace {

const char kUsage[] =
    "usage: ardelix-pack COMMAND ...\n"
    "\n"
    "  create [--version 1.03|2.10] [--method raw|lz|gzip|auto] OUT.qdf PATH...\n"
    "      Packs files and folders. A file becomes an entry named after it; a folder becomes a\n"
    "      pack folder of its name holding its contents (in 1.03, which has no folders, entries\n"
    "      named FOLDER\\FILE); FOLDER/. puts a folder's contents at the top of the pack.\n"
    "      Default version 2.10; default method auto, which keeps each entry's smallest encoding.\n"
    "  list PACK\n"
    "      Prints index, name, size, stored size and method of every entry.\n"
    "  extract PACK [DIR]\n"
    "      Writes every entry under DIR (default: the current folder). Entry names that would\n"
    "      land outside DIR are refused and then nothing is written.\n"
    "  verify PACK\n"
    "      Decodes every entry; names each damaged one and exits with 1 if there is any.\n"
    "\n"
    "Exit status: 0 success, 1 damaged or unreadable input or failed write, 2 usage error.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    const Arguments args(argv + 2, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
    }
    if (command == "create") return RunCreate(args);
    if (command == "list") return RunList(args);
    if (command == "extract") return RunExtract(args);
    if (command == "verify") return RunVerify(args);
    ReportError("unknown command '" + command + "' (try --help)");
    return kExitUsage;
}
