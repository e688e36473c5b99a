// Writing pack files, for the pack tool and for tests that need packs of either version. The reader
// is the authority on the format; the writer produces only what the reader accepts and refuses
// inputs a version cannot represent (long names, gzip in 1.03, duplicates) with a message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class PackEncoding { Raw, Lz, Gzip, Smallest };

struct PackInputFile {
    std::string path;  // inside the pack, folders separated by backslashes
    std::vector<uint8_t> data;
};

struct PackLayout {
    std::vector<std::string> folders;  // folders to create even when empty (2.10 only)
    std::vector<PackInputFile> files;  // in entry order (2.10 groups them by folder, pre-order)
};

// Called after each entry is encoded: entries done, entries in all, the entry's pack path.
using PackProgress = std::function<void(size_t, size_t, const std::string&)>;

// Writes layout as a pack of version 103 or 210 to outPath. False with a one-line *error when the
// layout cannot be represented or the file cannot be written (no partial file is left then).
bool WritePackFile(const std::string& outPath, int version, const PackLayout& layout,
                   PackEncoding encoding, std::string* error, const PackProgress& progress = {});

// Encodes one entry's bytes; *method receives 0 raw, 1 LZ or 2 gzip. Smallest picks the shortest of
// the encodings the version allows (ties go to the one quicker to load).
std::vector<uint8_t> EncodePackEntry(const std::vector<uint8_t>& data, PackEncoding encoding,
                                     bool allowGzip, uint8_t* method);
