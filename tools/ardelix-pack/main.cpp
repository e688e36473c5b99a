// ardelix-pack: command-line front end over the library's pack reader and writer. The command line
// is a stable interface (the game's build calls "create"), so options only ever get added.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "tool_output.h"

namespace {

// The help text is printed as it stands, so each one must end with its own newline.
struct Command {
    const char* name;
    int (*run)(const Arguments&);
    const char* help;
};

// This table serves both the lookup and the usage text, and its order is the order in which the
// commands are shown.
const Command kCommands[] = {
    {"create", RunCreate,
     "  create [--version 1.03|2.10] [--method raw|lz|gzip|auto] OUT.qdf PATH...\n"
     "      Packs files and folders. A file becomes an entry named after it; a folder becomes a\n"
     "      pack folder of its name holding its contents (in 1.03, which has no folders, entries\n"
     "      named FOLDER\\FILE); FOLDER/. puts a folder's contents at the top of the pack.\n"
     "      Default version 2.10; default method auto, which keeps each entry's smallest "
     "encoding.\n"
     "      Version 1.03 holds names of at most 47 characters and no gzip entries.\n"},
    {"list", RunList,
     "  list PACK\n"
     "      Prints index, name, size, stored size and method of every entry.\n"},
    {"extract", RunExtract,
     "  extract PACK [DIR]\n"
     "      Writes every entry under DIR (default: the current folder). Entry names that would\n"
     "      land outside DIR are refused and then nothing is written.\n"},
    {"verify", RunVerify,
     "  verify PACK\n"
     "      Decodes every entry; names each damaged one and exits with 1 if there is any.\n"},
    {"diff", RunDiff,
     "  diff PACK DIR\n"
     "      Compares the pack's entries with the files under DIR (entry A\\B is DIR/A/B) and "
     "prints\n"
     "      one line per difference: \"only in pack\", \"only in folder\" or \"differs\".\n"
     "      Exits with 0 when they match, 3 when they differ.\n"},
};

// These numbers repeat the kExit constants of commands.h and must change together with them.
const char kExitStatus[] =
    "\nExit status: 0 success, 1 damaged or unreadable input or failed write, 2 usage error,\n"
    "3 differences found (diff).\n";

// The match is exact and case-sensitive. The result points into the static table, so it stays
// valid and PrintUsage can compare it by address.
const Command* FindCommand(const std::string& name) {
    for (const Command& command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

// A null only prints the help of every command; otherwise just the row at that address is shown.
void PrintUsage(std::FILE* out, const Command* only) {
    std::fputs(
        "usage: ardelix-pack COMMAND ...    (ardelix-pack COMMAND --help for one command)\n\n",
        out);
    for (const Command& command : kCommands) {
        if (only == nullptr || only == &command) std::fputs(command.help, out);
    }
    std::fputs(kExitStatus, out);
}

// Applied to the first word only. After a command name a plain "help" is left alone, since it may
// be the name of a file or folder.
bool AsksForHelp(const std::string& word) {
    return word == "--help" || word == "-h" || word == "help";
}

}  // namespace

// Requested help goes to stdout with exit code 0, while a missing command prints the same text to
// stderr and returns the usage code.
int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr, nullptr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    // The argc check above keeps argv + 2 within range; with only a command name the list is
    // empty.
    const Arguments args(argv + 2, argv + argc);
    if (AsksForHelp(name)) {
        // "help COMMAND" and "--help COMMAND" show that command alone.
        const Command* only = args.empty() ? nullptr : FindCommand(args[0]);
        if (!args.empty() && only == nullptr) {
            ReportError("unknown command '" + args[0] + "' (try --help)");
            return kExitUsage;
        }
        PrintUsage(stdout, only);
        return kExitOk;
    }
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        ReportError("unknown command '" + name + "' (try --help)");
        return kExitUsage;
    }
    // Help is looked for before the command runs, so it works even when the other arguments are
    // wrong. The scan stops at "--", which lets create take a file named "--help" after it.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout, command);
            return kExitOk;
        }
    }
    return command->run(args);
}
