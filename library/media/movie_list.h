// Internal entry points of the movie list for other library modules and tests: opening a movie
// from a file the caller hands over (a pack entry written to a temporary file), and the clock
// movies are paced by.
#pragma once

#include <cstdint>

// Opens the file as a movie (AVI or GIF) and takes the file over: it is deleted when the movie is
// released, or at once when it cannot be played. Returns the image handle, 0 on failure.
int32_t LoadMovieFromTempFile(const char* path);

// Makes movies read the given millisecond clock (null: the system's multimedia clock).
void SetMovieClock(uint32_t (*clock)());
