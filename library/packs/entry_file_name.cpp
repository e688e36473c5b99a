// Reducing entry names to plain temporary file names. Dots are kept so the extension still tells
// the sound loader the file's kind; a dot right after a dot becomes '_' so no ".." survives.
#include "packs/entry_file_name.h"

#include <cstring>

namespace {

bool KeptAsIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

std::string EntryFileName(const std::string& prefix, const char* entryName) {
    const char* name = entryName ? entryName : "";
    const char* last = name;
    for (const char* c = name; *c; ++c) {
        if (*c == '\\' || *c == '/') last = c + 1;
    }
    const size_t length = std::strlen(last);
    if (length > kMaxEntryFileNameLength) last += length - kMaxEntryFileNameLength;
    std::string result = prefix;
    for (const char* c = last; *c; ++c) {
        const char kept = KeptAsIs(*c) ? *c : '_';
        const bool afterDot = !result.empty() && result.back() == '.';
        result.push_back(kept == '.' && afterDot ? '_' : kept);
    }
    return result;
}
