// The debug log's part in the library's lifecycle: device shutdown closes the log, so the next
// write after a display-mode change starts a fresh file.
#pragma once

void CloseDebugLog();
