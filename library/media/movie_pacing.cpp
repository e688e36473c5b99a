// The advance arithmetic shared by AVI and GIF movies (see movie_pacing.h).
#include "media/movie_pacing.h"

bool StepMoviePace(MoviePace& pace, uint32_t now, uint32_t msPerFrame, uint32_t frameCount) {
    if (!pace.started) {
        pace.started = true;
        pace.lastTime = now;
        return true;
    }
    const uint32_t frameTime = msPerFrame > 0 ? msPerFrame : 1;
    pace.elapsed += now - pace.lastTime;  // unsigned: right across the clock's wrap as well
    pace.lastTime = now;
    pace.frameIndex = pace.elapsed / frameTime;
    if (pace.frameIndex < frameCount) return true;
    // Wrapped. Keeping the time since the last true result (and the old clock value) would let a
    // pause longer than the whole movie wrap it again at every later advance, for ever.
    const uint64_t pass = uint64_t{frameTime} * frameCount;
    pace.elapsed = pass > 0 ? static_cast<uint32_t>(pace.elapsed % pass) : 0;
    pace.frameIndex = 0;
    return false;
}
