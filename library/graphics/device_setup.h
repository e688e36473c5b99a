// Device creation for a display mode and the scene preparation that follows it.
#pragma once

#include <windows.h>

#include "ardelix/strings.h"

// 0 on success, E_FAIL when Direct3D or the device cannot be created.
HRESULT CreateGraphicsDevice(HWND window, unsigned width, unsigned height, int depth,
                             bool windowed);

void PrepareScene2D();
void PrepareScene3D();

// The message InitDisplay2D fails with for a mode the device could not enter.
EngineString DisplayModeFailureText(int width, int height, int depth);
