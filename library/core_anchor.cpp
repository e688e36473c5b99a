// Keeps the archive non-empty while subsystems are still being added; holds the library's version.
#include "ardelix/version.h"

const char* GetLibraryVersion() {
    return ARDELIX_VERSION_TEXT;
}
