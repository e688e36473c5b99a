// Graphics device and 2D drawing: entering a display mode, device queries, the clear and drawing
// colours, the page flip and the 2D primitives. Coordinates are integer pixels of the current draw
// target, origin top-left, y downwards.
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

// Display modes. mode 1 = full screen, 2 = windowed; any other mode ends the program with a
// runtime error, as does a device that cannot be created. depth is 16 or 32 (others become 16).
bool InitDisplay3D(int width, int height, int depth, int mode, unsigned char resizable);
bool InitDisplay2D(int width, int height, int depth, int mode, unsigned char resizable);
// Releases every registry, input device and the Direct3D device; handles become invalid.
void ShutdownDevices();

int GetScreenWidth();
int GetScreenHeight();
int GetScreenDepth();
unsigned GetDisplayModeCount();
unsigned GetDisplayModeWidth(unsigned index);  // 0 past the end of the list
unsigned GetDisplayModeHeight(unsigned index);
unsigned GetDisplayModeRefresh(unsigned index);
int IsDisplayModeSupported(int width, int height, int depth);
EngineString GetAdapterName();
unsigned GetTotalTextureMemory();
unsigned GetFreeTextureMemory();
long SetViewportRect(unsigned x, unsigned y, unsigned width, unsigned height);
unsigned GetScanLine();
void WaitVerticalBlank(unsigned count);

// Texture filtering for image draws: 0 point, 1 bilinear, 2 trilinear.
void SetTextureFilterMode(int mode);
void SetDepthWrite(unsigned char enabled);
// Direct3D blend factors (D3DBLEND values) for source and destination.
void SetBlendFactors(std::uint32_t sourceFactor, std::uint32_t destinationFactor);

// Colours are ARGB; each component argument is taken modulo 256.
void SetClearColorRGB(int red, int green, int blue);
void SetClearColorARGB(std::uint32_t argb);
std::uint32_t SetDrawColorRGBA(int red, int green, int blue, int alpha);
void SetDrawColorARGB(std::uint32_t argb);
int GetDrawColorRed();
int GetDrawColorGreen();
int GetDrawColorBlue();

// Clears the current target (colour and depth) in the clear colour; returns the device's result.
long ClearScreen();
// Closes the frame's scene and shows the back buffer; nothing when no scene is open.
void PresentFrame();

// Primitives in the drawing colour. Rectangles cover exactly width x height pixels from (x, y),
// filled or outlined; the ellipse fits the box (x, y, width, height).
void DrawPoint(int x, int y);
void DrawLine(int x1, int y1, int x2, int y2);
void DrawRectangle(int x, int y, int width, int height, unsigned char filled);
void DrawEllipse(int x, int y, unsigned width, unsigned height, unsigned char filled);
