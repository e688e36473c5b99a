// The Direct3D 9 device globals: one set per process, created by a display-mode change and torn
// down by ShutdownDevices. Other modules (images, fonts, pixel access, screenshots) read the
// device, the viewport, the texture format and the scene flag from here instead of keeping copies.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <vector>

#include "ardelix/strings.h"
#include "core/com_owner.h"
#include "graphics/display_mode_list.h"

struct GraphicsDeviceState {
    ComOwner<IDirect3D9> direct3D;
    ComOwner<IDirect3DDevice9> device;
    unsigned modeWidth = 0;
    unsigned modeHeight = 0;
    int modeDepth = 16;    // 16 or 32; any other request is stored as 16
    bool windowed = true;  // any mode but full screen
    D3DFORMAT desktopFormat = D3DFMT_UNKNOWN;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;  // first candidate the HAL accepts; 0 until chosen
    D3DFORMAT textureFormat = D3DFMT_UNKNOWN;  // format new images are created in; 0 until chosen
    D3DPRESENT_PARAMETERS presentParameters = {};  // kept for Reset after a lost device
    std::vector<DisplayModeEntry> displayModes;    // distinct modes of the primary adapter
    EngineString adapterName;
    unsigned totalTextureMemory = 0;
    D3DVIEWPORT9 viewport = {};     // GetScreenWidth/GetScreenHeight report its size
    D3DMATRIX modeProjection = {};  // the projection PrepareScene2D / PrepareScene3D set
    bool sceneOpen = false;         // BeginScene called and EndScene not yet
    // Present reported the device lost while the window stayed (another program took the
    // display, the desktop locked); the frame pump lets go of device objects and resets.
    bool presentLost = false;
    // A render image is the draw target and holds its own scene, so the frame's scene stays shut.
    // Images set it; the scene code reads it.
    bool imageTargetActive = false;
};

GraphicsDeviceState& GraphicsDevice();

inline bool IsImageTargetActive() {
    return GraphicsDevice().imageTargetActive;
}

// Shorthand for the device pointer, null when no display mode has been entered.
inline IDirect3DDevice9* D3DDevice() {
    return GraphicsDevice().device.Get();
}

// The sink that sends cached states to the current device (installed when a device is created).
struct StateSink;
StateSink DeviceStateSink();
