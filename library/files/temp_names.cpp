// The temporary-name check, platform-free so it is tested natively against the names that try to
// escape the folder.
#include "files/temp_names.h"

#include <cstring>

bool IsPlainFileName(const char* name) {
    if (name == nullptr || name[0] == '\0' || std::strstr(name, "..") != nullptr) return false;
    bool onlyDotsAndSpaces = true;
    for (const char* p = name; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == '\\' || c == '/' || c == ':') return false;
        if (c != '.' && c != ' ') onlyDotsAndSpaces = false;
    }
    return !onlyDotsAndSpaces;
}
