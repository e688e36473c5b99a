/// \file
/// The declarations of \ref shell_services.

/// \defgroup shell_services Debug log and special folders
/// Two small services of the application shell: a line-oriented debug log ("debug.log" in the
/// current folder, written only when a program asks) and the paths of a few well-known folders.
/// @{
#pragma once

#include "ardelix/strings.h"

/// Appends message and a newline to "debug.log" and flushes it. The first call after start-up or
/// after a display-mode change creates or empties the file. The message is written as is (no
/// format characters are interpreted); failures are not reported.
void WriteDebugLog(const EngineString& message);

/// The folder named by a keyword, compared case-sensitively: "tempdir" (with a trailing backslash),
/// "systemdir", "windowsdir", "appdir" (the current folder, not the program's). Any other keyword,
/// or a folder whose path does not fit in 260 characters, gives "".
EngineString GetSpecialFolder(const EngineString& keyword);

/// @}
