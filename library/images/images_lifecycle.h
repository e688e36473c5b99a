// The steps the images and fonts subsystem gives the lifecycle table: registries made when a
// display mode is entered and deleted at shutdown, the back buffer as first draw target, and the
// device objects (render textures, D3DX fonts) let go on device loss and re-made on restore.
#pragma once

// The font registry with the default font 1 ("Courier", 12, bold) selected / every font freed.
void StartFonts();
void StopFonts();

// The image registry (auto-centre off) / every image with the draw-target state and any
// pixel-lock scratch copy.
void StartImages();
void StopImages();

// Makes the back buffer the draw target (ends a render image's scene if one is open).
void StartDrawTarget();

// Render images release their default-pool texture and surface (the system-memory backup keeps
// the picture) / re-create them and refill them from the backups; false when a render texture
// cannot be created.
void InvalidateRenderImageDeviceObjects();
bool RestoreRenderImageDeviceObjects();

// Every font releases / re-creates its D3DX font.
void InvalidateFontDeviceObjects();
void RestoreFontDeviceObjects();
