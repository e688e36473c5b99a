/// \file
/// The declarations of \ref version.

/// \defgroup version Library version
/// Library version, for programs that want to report what they were built against.
/// @{
#pragma once

/// The library version as text, "major.minor.patch".
#define ARDELIX_VERSION_TEXT "0.1.0"

/// ARDELIX_VERSION_TEXT of the library the program linked.
const char* GetLibraryVersion();

/// @}
