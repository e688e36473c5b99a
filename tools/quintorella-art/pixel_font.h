// A tiny 5 x 7 bitmap font built into the generator, so the menu labels need no font files.
// Each lit font pixel is painted as a slightly rounded square, which reads smoothly when scaled.
#pragma once

#include <string>

#include "raster.h"

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Whether pixel (column, row) of the glyph for c is lit; characters without a glyph are blank.
bool GlyphPixel(char c, int column, int row);
bool HasGlyph(char c);

// Width in pixels of text drawn at the given scale (one blank column between glyphs).
float PixelTextWidth(const std::string& text, float scale);

// Draws text with its top-left corner at (x, y), each font pixel scale × scale canvas pixels.
void DrawPixelText(Canvas& canvas, float x, float y, const std::string& text, float scale,
                   const Rgba& colour);
