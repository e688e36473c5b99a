/// \file
/// The declarations of \ref movies.

/// \defgroup movies Movies
/// Movies: AVI files (Video for Windows, scaled into a 256 x 256 picture) and animated GIFs played
/// into an ordinary image. A movie is named by the handle of that image; it keeps its own pace
/// however often it is advanced and loops by itself. Every function accepts any handle: one that
/// names no movie makes the call do nothing and return false / 0. With deleteWhenClosed the file
/// is deleted when the movie is released (at once when it cannot be played).
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

/// Opens an AVI or GIF file as a movie; its image handle, or 0 when the file cannot be played.
int32_t LoadMovieFile(const EngineString& path, bool deleteWhenClosed);
/// Shows the frame that is due; false when the movie has just wrapped or no movie has the handle.
bool AdvanceMovie(int32_t movie);
/// The frame the next AdvanceMovie shows; 0 when no movie has the handle.
int32_t MovieFrameIndex(int32_t movie);
/// Closes the movie and deletes its image.
void ReleaseMovie(int32_t movie);
/// Closes every movie (the library's shutdown does this too).
void ReleaseAllMovies();
/// Draws the movie's picture upright and opaque at (x, y) less the image's handle point.
void DrawMoviePicture(int32_t movie, int32_t x, int32_t y);

/// @}
