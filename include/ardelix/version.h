// Library version, for programs that want to report what they were built against.
#pragma once

#define ARDELIX_VERSION_TEXT "0.1.0"

const char* GetLibraryVersion();
