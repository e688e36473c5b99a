// The steps the images and fonts subsystem contributes to the library's lifecycle list:
// registry creation and deletion with the device, the back buffer as first draw target, and the
// release and re-creation of device objects around a minimise or a lost device.
#pragma once

// Device setup: the font registry with the default font 1 ("Courier", 12, bold) selected.
void CreateFontRegistry();
// Device shutdown: every font freed; the current font becomes 0.
void DeleteFontRegistry();

// Device setup / shutdown: the image registry (auto-centre off) and every image in it, together
// with the draw-target state and any pixel-lock scratch copy.
void CreateImageRegistry();
void DeleteImageRegistry();

// Device setup: makes the back buffer the draw target (ends a render image's scene if one is open).
void SelectBackBufferTarget();

// Minimise: render images release their default-pool texture and surface; their system-memory
// backup keeps the picture.
void ReleaseRenderImagesOnMinimise();
// Restore steps 1-2 after a reset: renderers reset, render textures re-created and refilled from
// the backups. False when a render texture cannot be created (the frame pump then returns 0).
bool RestoreRenderImages();

// Minimise: every font releases its D3DX font. Restore: every font re-creates it.
void ReleaseFontsOnMinimise();
void RestoreFonts();

// True while a render image is the draw target and holds its own scene (EnsureSceneBegun then
// does not open the device's scene).
bool IsImageTargetActive();
