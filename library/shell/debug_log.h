// The debug log's step in the lifecycle: device shutdown closes the log, so the next write after
// a display-mode change starts a fresh file.
#pragma once

void StopDebugLog();
