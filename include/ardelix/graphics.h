/// \file
/// The declarations of \ref graphics.

/// \defgroup graphics Graphics device and 2D drawing
/// Graphics device and 2D drawing: entering a display mode, device queries, the clear and drawing
/// colours, the page flip and the 2D primitives. Coordinates are integer pixels of the current draw
/// target, origin top-left, y downwards. Colours are ARGB; each component argument is taken modulo
/// 256.
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

/// Enters a display mode set up for 3D drawing: (re)creates the window and the device and every
/// registry (handles made before become invalid). mode 1 = full screen, 2 = windowed; any other
/// mode ends the program with a runtime error, as does a device that cannot be created. depth is 16
/// or 32 (others become 16).
bool InitDisplay3D(int width, int height, int depth, int mode, unsigned char resizable);
/// Enters a display mode set up for 2D drawing; arguments and failures as InitDisplay3D.
bool InitDisplay2D(int width, int height, int depth, int mode, unsigned char resizable);
/// Releases every registry, input device and the Direct3D device; handles become invalid.
void ShutdownDevices();

/// Width of the current viewport in pixels.
int GetScreenWidth();
/// Height of the current viewport in pixels.
int GetScreenHeight();
/// Bits per pixel of the display mode (16 or 32).
int GetScreenDepth();
/// Number of the adapter's display modes, listed at device setup.
unsigned GetDisplayModeCount();
/// Width of display mode index; 0 past the end of the list
unsigned GetDisplayModeWidth(unsigned index);
/// Height of display mode index; 0 past the end of the list.
unsigned GetDisplayModeHeight(unsigned index);
/// Refresh rate in Hz of display mode index; 0 past the end of the list.
unsigned GetDisplayModeRefresh(unsigned index);
/// 1 when the adapter lists a mode of this size and depth, else 0.
int IsDisplayModeSupported(int width, int height, int depth);
/// The graphics adapter's description.
EngineString GetAdapterName();
/// Texture memory in bytes reported when the device was created.
unsigned GetTotalTextureMemory();
/// Texture memory in bytes the device reports free now; 0 without a device.
unsigned GetFreeTextureMemory();
/// Restricts drawing to a rectangle of the target; returns the device result (negative without a
/// device).
long SetViewportRect(unsigned x, unsigned y, unsigned width, unsigned height);
/// The scan line the display is drawing now; 0 when unknown.
unsigned GetScanLine();
/// Spins until count vertical blanks have passed; returns at once when the raster status cannot be
/// read.
void WaitVerticalBlank(unsigned count);

/// Texture filtering for image draws: 0 point, 1 bilinear, 2 trilinear.
void SetTextureFilterMode(int mode);
/// Turns writes to the depth buffer on (non-zero) or off.
void SetDepthWrite(unsigned char enabled);
/// Direct3D blend factors (D3DBLEND values) for source and destination.
void SetBlendFactors(std::uint32_t sourceFactor, std::uint32_t destinationFactor);

// Colours are ARGB; each component argument is taken modulo 256.

/// Sets the clear colour from red, green and blue (alpha 0xFF).
void SetClearColorRGB(int red, int green, int blue);
/// Sets the clear colour from a 32-bit ARGB value.
void SetClearColorARGB(std::uint32_t argb);
/// Sets the drawing colour from components and returns it as ARGB.
std::uint32_t SetDrawColorRGBA(int red, int green, int blue, int alpha);
/// Sets the drawing colour from a 32-bit ARGB value.
void SetDrawColorARGB(std::uint32_t argb);
/// Red component (0..255) of the drawing colour.
int GetDrawColorRed();
/// Green component (0..255) of the drawing colour.
int GetDrawColorGreen();
/// Blue component (0..255) of the drawing colour.
int GetDrawColorBlue();

/// Clears the current target (colour and depth) in the clear colour; returns the device's result.
long ClearScreen();
/// Closes the frame's scene and shows the back buffer; nothing when no scene is open.
void PresentFrame();

// The 2D primitives, each in the drawing colour.

/// Plots the pixel (x, y) in the drawing colour.
void DrawPoint(int x, int y);
/// A line from (x1, y1) to (x2, y2) in the drawing colour, both end points included.
void DrawLine(int x1, int y1, int x2, int y2);
/// A rectangle of exactly width x height pixels from (x, y) in the drawing colour, filled when
/// filled is non-zero (else its one-pixel border).
void DrawRectangle(int x, int y, int width, int height, unsigned char filled);
/// The ellipse fitting the box (x, y, width, height) in the drawing colour, filled when filled is
/// non-zero.
void DrawEllipse(int x, int y, unsigned width, unsigned height, unsigned char filled);

/// @}
