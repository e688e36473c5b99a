// Calls through <ardelix.h> with <windowsx.h> in scope, in the forms its macros leave open.
#include "platform_headers.h"

#include <ardelix.h>

int UseLibrary() {
    InitDisplay2D(64, 64, 32, 2, 0);
    const int32_t font = LoadFontFace("Courier", 12, 0, 0, 0);
    (SelectFont)(font);
    (DeleteFont)(font);
    return PumpFrame() ? 0 : 1;
}
