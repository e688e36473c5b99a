// What the pack tool's commands share: a pack that closes itself, opening with a reported reason,
// whole-file reads with the system's reason on failure, and the check that keeps an entry name
// inside a target folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ardelix/packs.h"

struct PackCloser {
    void operator()(ResourcePack* pack) const { ClosePack(pack); }
};
using PackHandle = std::unique_ptr<ResourcePack, PackCloser>;

// Opens the pack or reports why it cannot be read (and returns null).
PackHandle OpenOrReport(const std::string& path);

// The file's size, or 0 when it cannot be asked.
uint64_t FileSizeOrZero(const std::string& path);

// Reads a whole file; on failure returns false and sets *why to the system's reason.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>* data, std::string* why);

// Splits a pack path into the parts a file system path is made of; false when any part could
// climb out of the target folder, name a drive or a stream, or is empty.
bool SafeParts(const std::string& packPath, std::vector<std::string>* parts);
