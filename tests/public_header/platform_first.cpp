// The platform's headers first, then the library's.
#include "platform_headers.h"

#include <ardelix.h>

int UseLibrary();

int GameMain() {
    return UseLibrary();
}
