// The open movies, AVI list first and GIF list second (lookup walks them in that order), and the
// clock they are paced by, in one struct behind MovieList(); the public movie functions over them.
// Only movies that opened completely are listed, so handle 0 never finds one.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ardelix/images.h"
#include "ardelix/movies.h"
#include "core/failure_trace.h"
#include "core/file_errors.h"
#include "media/movie.h"
#include "media/movie_list.h"

namespace {

uint32_t SystemClock() {
    return timeGetTime();
}

struct MovieListState {
    std::vector<std::unique_ptr<Movie>> aviMovies;
    std::vector<std::unique_ptr<Movie>> gifMovies;
    uint32_t (*clock)() = SystemClock;
};

MovieListState& MovieList() {
    static MovieListState state;
    return state;
}

Movie* FindMovie(int32_t image) {
    if (image == 0) return nullptr;
    MovieListState& movies = MovieList();
    for (auto* list : {&movies.aviMovies, &movies.gifMovies}) {
        for (const auto& movie : *list) {
            if (movie->image == image) return movie.get();
        }
    }
    return nullptr;
}

enum class MovieKind { Gif, Avi, Unreadable };

// A file is a GIF movie when it starts with "GIF"; anything else is tried as an AVI. A file that
// cannot be opened or read is neither: its line names the call, and no movie is made.
MovieKind KindOfMovie(const char* path, const char* function) {
    char head[6] = {};
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        TraceFailedCall("fopen", FileErrorResult(), function, path);
        return MovieKind::Unreadable;
    }
    const size_t got = std::fread(head, 1, sizeof head, file);
    const bool failed = TraceFileError(file, "fread", function, path);
    std::fclose(file);
    if (failed) return MovieKind::Unreadable;
    return got >= 3 && std::memcmp(head, "GIF", 3) == 0 ? MovieKind::Gif : MovieKind::Avi;
}

int32_t OpenMovie(const char* path, bool deleteWhenReleased, const char* function) {
    if (!path) return 0;
    const std::string deletePath = deleteWhenReleased ? path : "";
    const MovieKind kind = KindOfMovie(path, function);
    if (kind == MovieKind::Unreadable) return 0;
    const bool gif = kind == MovieKind::Gif;
    std::unique_ptr<Movie> movie =
        gif ? OpenGifMovie(path, deletePath, function) : OpenAviMovie(path, deletePath, function);
    if (!movie) return 0;
    const int32_t image = movie->image;
    MovieListState& movies = MovieList();
    (gif ? movies.gifMovies : movies.aviMovies).push_back(std::move(movie));
    return image;
}

}  // namespace

Movie::~Movie() {
    if (image != 0) DeleteImage(image);
    if (!deletePath.empty() && !DeleteFileA(deletePath.c_str()))
        TraceFailedCall("DeleteFileA", ResultFromWin32(GetLastError()), "ReleaseMovie", deletePath);
}

// The pack loaders are this function's only callers.
int32_t LoadMovieFromTempFile(const char* path) {
    return OpenMovie(path, true, "LoadMovieFromPack");
}

void SetMovieClock(uint32_t (*clock)()) {
    MovieList().clock = clock ? clock : SystemClock;
}

int32_t LoadMovieFile(const EngineString& path, bool deleteWhenClosed) {
    return OpenMovie(path.c_str(), deleteWhenClosed, "LoadMovieFile");
}

bool AdvanceMovie(int32_t image) {
    Movie* movie = FindMovie(image);
    if (!movie) return false;
    const uint32_t now = MovieList().clock();
    movie->ShowFrame(movie->pace.frameIndex);
    return StepMoviePace(movie->pace, now, movie->MsPerFrame(), movie->FrameCount());
}

int32_t MovieFrameIndex(int32_t image) {
    const Movie* movie = FindMovie(image);
    return movie ? static_cast<int32_t>(movie->pace.frameIndex) : 0;
}

void ReleaseMovie(int32_t image) {
    MovieListState& movies = MovieList();
    for (auto* list : {&movies.aviMovies, &movies.gifMovies}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if ((*it)->image == image) {
                list->erase(it);
                return;
            }
        }
    }
}

void ReleaseAllMovies() {
    MovieListState& movies = MovieList();
    movies.aviMovies.clear();
    movies.gifMovies.clear();
}
