// The library's version text, the same in every build.
#include "ardelix/version.h"

const char* GetLibraryVersion() {
    return ARDELIX_VERSION_TEXT;
}
