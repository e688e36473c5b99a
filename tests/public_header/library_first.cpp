// The library's header first, then the platform's.
#include <ardelix.h>

#include "platform_headers.h"

int UseLibrary();

int GameMain() {
    return UseLibrary();
}
