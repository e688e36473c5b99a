/// \file
/// The declarations of \ref fonts.

/// \defgroup fonts Fonts and text
/// Fonts and text: fonts made from a Windows face name and a pixel height, one of them current;
/// text drawn in the drawing colour at a point, optionally centred, and measured in pixels.
/// Font handles are 1-based and reused; font 1 ("Courier", 12, bold) exists after device setup.
/// A handle that names no live font is ignored; measuring then gives 0.
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

/// A new font of the face at height pixels, bold, italic and underlined where those are nonzero;
/// its handle, or 0. The face name goes to Windows unchanged (an unknown name gets Windows'
/// closest face).
int32_t LoadFontFace(const EngineString& faceName, int32_t height, uint8_t bold, uint8_t italic,
                     uint8_t underline);
// <windowsx.h> defines SelectFont and DeleteFont as macros taking other arguments. The names are
// declared in parentheses so that no macro applies here; a program that includes <windowsx.h>
// calls them as (SelectFont)(font) and (DeleteFont)(font).

/// Makes the font current for DrawTextAt and the measures.
void(SelectFont)(int32_t font);
/// Frees the font; the handle is reused by the next LoadFontFace.
void(DeleteFont)(int32_t font);
/// Draws with the top-left at (x, y), or centred on x and / or y.
void DrawTextAt(int32_t x, int32_t y, const EngineString& text, uint8_t centreX, uint8_t centreY);
int32_t GetFontCharWidth();   ///< width of "X"
int32_t GetFontLineHeight();  ///< height of "|"
/// Width in pixels of text in the current font.
uint32_t MeasureTextWidth(const EngineString& text);
uint32_t MeasureTextHeight(const EngineString& text);  ///< the line height, whatever the text

/// @}
