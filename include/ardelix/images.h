/// \file
/// The declarations of \ref images.

/// \defgroup images Images and buffers
/// Images and buffers: picture objects with frames, loaded from files or memory, drawn blended or
/// opaque, tested for collisions, used as off-screen draw targets, locked for pixel access, saved
/// to files; screenshots and transfers between buffers. An image is named by an int32 handle
/// (1-based, reused after DeleteImage). Every function accepts any handle: one that names no live
/// image (0, negative, too large, deleted) or a frame outside the image makes the call do nothing
/// and return 0 / false. Loaders return 0 when the picture cannot be read or decoded. A buffer is
/// the back buffer, the front buffer, or an image standing for its selected frame.
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

// ---- Buffer handles ----------------------------------------------------------------------------
/// The handle of the back buffer: -1.
int32_t BackBufferHandle();
/// The handle of the front buffer: 0xEFFFFFFF.
int32_t FrontBufferHandle();

// ---- Making and freeing images ---------------------------------------------------------------
/// Loads a picture file (BMP, PNG, JPG, TGA, DDS ...) as a one-frame image; 0 on failure.
int32_t LoadImageFile(const EngineString& path);
/// Loads a picture from size bytes of a file image in memory; 0 on failure.
int32_t LoadImageMemory(const void* data, uint32_t size);
/// Cuts frameCount frames of frameWidth x frameHeight from the sheet, left to right then top to
/// bottom from its top-left cell; firstFrame is added to every frame number when drawing.
int32_t LoadImageStripFile(const EngineString& path, uint32_t frameWidth, uint32_t frameHeight,
                           int32_t firstFrame, uint32_t frameCount);
/// LoadImageStripFile for a file image in memory.
int32_t LoadImageStripMemory(const void* data, uint32_t size, uint32_t frameWidth,
                             uint32_t frameHeight, int32_t firstFrame, uint32_t frameCount);
/// A blank image of frameCount frames of width x height; 0 when a size is 0.
int32_t CreateImageFrames(uint32_t width, uint32_t height, uint32_t frameCount);
/// An image that can be a draw target; its picture survives a minimised window or lost device.
int32_t CreateRenderImage(uint32_t width, uint32_t height);
/// A new image sharing nothing with image: its frames are copied with its settings.
int32_t DuplicateImage(int32_t image);
/// Frees the image; its handle is reused by the next image made.
void DeleteImage(int32_t image);

// ---- Per-image settings ----------------------------------------------------------------------
/// Draw width, truncated toward zero.
int32_t GetImageWidth(int32_t image);
/// Draw height, truncated toward zero.
int32_t GetImageHeight(int32_t image);
/// Draw size in pixels; the scale factors become size / native size. The handle point stays.
void SetImageSize(int32_t image, uint32_t width, uint32_t height);
/// Multiplies the draw size; the scale factors are replaced by the factors given.
void ScaleImageSize(int32_t image, float factorX, float factorY);
/// The handle point: a draw at (x, y) puts the image's top-left corner at (x - hx, y - hy).
void SetImageHandle(int32_t image, int32_t x, int32_t y);
/// Puts the handle point at the centre of the image's draw size.
void CentreImageHandle(int32_t image);
/// Horizontal position of the handle point.
int32_t GetImageHandleX(int32_t image);
/// Vertical position of the handle point.
int32_t GetImageHandleY(int32_t image);
/// When set, every image made afterwards gets its handle point at its centre.
void SetAutoCentreHandles(uint8_t flag);
/// Vertex colour of the image (multiplies the texture); alpha is its top byte.
void SetImageTint(int32_t image, int32_t red, int32_t green, int32_t blue);
/// Sets the alpha byte (0..255) of the image's tint.
void SetImageAlpha(int32_t image, int32_t alpha);
/// Selects the frame buffer operations use and returns the image handle (0 when the image or the
/// frame does not exist); the back- and front-buffer handles pass through unchanged.
int32_t SelectImageFrame(int32_t image, int32_t frame);

// ---- Drawing onto the current draw target ------------------------------------------------------
/// Draws a frame at (x, y), blended by its alpha and tinted.
void DrawImageFrame(int32_t image, int32_t x, int32_t y, int32_t frame);
/// Draws a frame at (x, y) ignoring alpha.
void DrawImageFrameOpaque(int32_t image, int32_t x, int32_t y, int32_t frame);
/// A rectangle of the image measured in draw-size pixels.
void DrawImageRegion(int32_t image, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                     uint32_t srcWidth, uint32_t srcHeight, int32_t frame);
/// DrawImageRegion ignoring alpha.
void DrawImageRegionOpaque(int32_t image, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                           uint32_t srcWidth, uint32_t srcHeight, int32_t frame);
/// Covers the screen with copies; a positive offset moves the tiling left and up.
void TileImageFrame(int32_t image, int32_t offsetX, int32_t offsetY, int32_t frame);
/// TileImageFrame ignoring alpha.
void TileImageFrameOpaque(int32_t image, int32_t offsetX, int32_t offsetY, int32_t frame);
/// The frame with its content moved right by shiftX and down by shiftY, wrapping around.
void DrawImageWrapped(int32_t image, int32_t x, int32_t y, int32_t shiftX, int32_t shiftY,
                      int32_t frame);

// ---- Collision tests (edges and corners that touch count) -------------------------------------
/// True when the rectangles (x1, y1, w1, h1) and (x2, y2, w2, h2) overlap or touch.
bool RectanglesIntersect(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2,
                         int32_t w2, int32_t h2);
/// True when the two images' draw boxes, placed at their points, overlap or touch.
bool ImageBoxesOverlap(int32_t image1, int32_t x1, int32_t y1, int32_t image2, int32_t x2,
                       int32_t y2);
/// True when the image's draw box placed at (x, y) overlaps or touches the rectangle.
bool ImageBoxOverlapsRect(int32_t image, int32_t x, int32_t y, int32_t rectX, int32_t rectY,
                          int32_t rectWidth, int32_t rectHeight);
/// True when some pixel is not fully transparent in both placed frames; an overlap of a single row
/// or column never counts.
bool ImagePixelsOverlap(int32_t image1, int32_t x1, int32_t y1, int32_t frame1, int32_t image2,
                        int32_t x2, int32_t y2, int32_t frame2);

// ---- Draw targets and buffer files -------------------------------------------------------------
/// Makes a buffer the target of every following draw: the back buffer (or the front-buffer handle)
/// or a render image; other handles change nothing.
void SetDrawTarget(int32_t buffer);
/// Draws a picture file stretched over the whole buffer (screen or render image).
void LoadFileIntoBuffer(int32_t buffer, const EngineString& path);
/// Saves the buffer as a picture file whose format follows the path's extension (.bmp, .dds, .jpg,
/// .png, looked for in that order, ignoring case); any other path saves nothing.
void SaveBufferToFile(int32_t buffer, const EngineString& path);
/// Saves one frame of an image; the format follows the extension as for SaveBufferToFile.
void SaveImageFrame(int32_t image, const EngineString& path, int32_t frame);

// ---- Locking and pixel access (32-bit ARGB) -----------------------------------------------------
/// Locks a buffer for ReadLockedPixel and WriteLockedPixel and returns the lock's HRESULT (negative
/// on failure). The back buffer, the front buffer and render images are locked as a copy, drawn
/// back by UnlockDrawBuffer; one such lock exists at a time.
int32_t LockDrawBuffer(int32_t buffer);
/// Ends the lock taken by LockDrawBuffer, drawing a copied lock back into its buffer.
void UnlockDrawBuffer(int32_t buffer);
/// Reads one ARGB pixel of a locked buffer; 0 outside the locked area.
uint32_t ReadLockedPixel(int32_t x, int32_t y, int32_t buffer);
/// Writes one ARGB pixel of a locked buffer; nothing outside the locked area.
void WriteLockedPixel(int32_t x, int32_t y, uint32_t argb, int32_t buffer);
/// Locks, reads and unlocks; back- and front-buffer reads always have alpha 0xFF.
uint32_t ReadBufferPixel(int32_t x, int32_t y, int32_t buffer);
/// Copies a block of native width x native height pixels of the texture format (rows of
/// native width, first row on top) into a frame.
void WriteImagePixels(int32_t image, const void* data, int32_t frame);

// ---- Transfers between buffers and screenshots ------------------------------------------------
/// Makes the back-buffer pixel at (x, y) the drawing colour and returns it.
uint32_t PickDrawColor(int32_t x, int32_t y);
/// Makes buffer the draw target (it stays so) and plots one pixel of argb.
void PutPixelColor(int32_t x, int32_t y, uint32_t argb, int32_t buffer);
/// Copies one pixel between two buffers, locking and unlocking them.
void TransferPixel(int32_t sourceX, int32_t sourceY, int32_t source, int32_t targetX,
                   int32_t targetY, int32_t target);
/// Both buffers locked by the caller.
void TransferPixelLocked(int32_t sourceX, int32_t sourceY, int32_t source, int32_t targetX,
                         int32_t targetY, int32_t target);
/// Copies a width x height rectangle from one buffer to another, clipped to both.
void BlitBufferRect(int32_t sourceX, int32_t sourceY, uint32_t width, uint32_t height,
                    int32_t targetX, int32_t targetY, int32_t source, int32_t target);
/// Copies the back-buffer rectangle at (x, y) of the image size into a frame.
void GrabBufferIntoImage(int32_t image, int32_t x, int32_t y, int32_t frame);
/// Saves the back buffer as pattern with the first free four-digit number before its extension
/// ("shot.jpg" gives shot0000.jpg, shot0001.jpg ...; ".bmp" when the pattern has none).
void SaveScreenshotNumbered(const EngineString& pattern);
/// SaveScreenshotNumbered with the picture scaled to width x height.
void SaveScreenshotScaled(const EngineString& pattern, uint32_t width, uint32_t height);

/// @}
