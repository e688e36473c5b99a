// Pack opening, file reading and entry-name checks shared by the pack tool's commands.
#include "pack_access.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "packs/pack_reader.h"
#include "tool_output.h"

// Version 0 marks a failed open. The handle must stay alive until the failure reason has been read
// from it, and only then is it reset to null.
PackHandle OpenOrReport(const std::string& path) {
    PackHandle pack(OpenPack(path.c_str()));
    if (GetPackVersion(pack.get()) == 0) {
        ReportError("cannot read pack '" + path + "': " + GetPackOpenFailure(pack.get()));
        pack.reset();
    }
    return pack;
}

uint64_t FileSizeOrZero(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : uint64_t(size);
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>* data,
                   std::string* why) {
    // Cleared so that an error left by an earlier call is not reported as the reason for this one.
    errno = 0;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) {
        *why = errno != 0 ? std::strerror(errno) : "cannot open";
        return false;
    }
    data->clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data->insert(data->end(), buffer, buffer + got);
    const bool ok = std::ferror(file) == 0;
    // fread returns 0 both at the end and on an error, so ferror decides. The reason is taken
    // before fclose, which may change errno.
    if (!ok) *why = errno != 0 ? std::strerror(errno) : "read error";
    std::fclose(file);
    return ok;
}

// "a\b.txt" gives "a" and "b.txt"; an empty path, a doubled backslash or a trailing one yields an
// empty part and is refused. On false, parts may still hold the parts before the bad one.
bool SafeParts(const std::string& packPath, std::vector<std::string>* parts) {
    parts->clear();
    size_t start = 0;
    for (;;) {
        const size_t slash = packPath.find('\\', start);
        const std::string part =
            packPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of("/:") != std::string::npos)
            return false;
        // The unsigned type keeps bytes from 0x80 up from counting as negative and being refused
        // as control characters.
        for (unsigned char c : part) {
            if (c < 0x20) return false;
        }
        parts->push_back(part);
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}
