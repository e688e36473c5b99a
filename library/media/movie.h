// What the movie list knows of a movie of either kind: the image it plays into, its pace, the file
// to delete when it is released, and how it shows frame n. The kinds (AVI, GIF) live in their own
// files behind the two openers below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/movie_pacing.h"

class Movie {
public:
    Movie() = default;
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;
    // Deletes the image and then the file to delete, after the kind has let go of it.
    virtual ~Movie();

    // Uploads frame n (or what the kind shows for it) into the image; a frame that cannot be
    // decoded is skipped.
    virtual void ShowFrame(uint32_t n) = 0;
    virtual uint32_t MsPerFrame() const = 0;
    virtual uint32_t FrameCount() const = 0;

    int32_t image = 0;       // handle of the picture; 0 until the movie is fully open
    std::string path;        // the file played, the subject of the movie's trace lines
    std::string deletePath;  // file deleted on release; empty when not asked for
    MoviePace pace;
};

// Open a movie of each kind into a 1-frame image; null when the file cannot be played, and then
// the failure trace says why, as found by function (the public function that opened it). The
// movie returned owns deletePath's file from the start, so a failed open deletes it too.
std::unique_ptr<Movie> OpenAviMovie(const char* path, const std::string& deletePath,
                                    const char* function);
std::unique_ptr<Movie> OpenGifMovie(const char* path, const std::string& deletePath,
                                    const char* function);
