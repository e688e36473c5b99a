// Animated-GIF movies: the whole file is decoded at open time into composited frames, and showing
// a frame copies its canvas row by row into the top-left of the image's texture (which may be
// larger than the canvas), reading nothing beyond the frame's block.
#include "ardelix/images.h"
#include "core/failure_trace.h"
#include "images/image_record.h"
#include "media/gif_decoder.h"
#include "media/media_trace.h"
#include "media/movie.h"

namespace {

// The pace until a frame with a delay sets one: five frames a second.
constexpr uint32_t kPaceWithoutDelay = 200;

class GifMovie : public Movie {
public:
    bool Open(const char* function) {
        MediaReadFailure failure;
        if (!decoder.Load(path.c_str(), &failure)) {
            TraceReadFailure(failure, function, path);
            return false;
        }
        width = static_cast<uint32_t>(decoder.Width());
        height = static_cast<uint32_t>(decoder.Height());
        frameCount = static_cast<uint32_t>(decoder.FrameCount());
        image = CreateImageFrames(width, height, 1);
        const ImageRecord* picture = LookupImage(image);
        if (!picture) {
            TraceFailure("no image of the GIF's screen size", function, path);
            return false;
        }
        // The device makes its largest texture for a canvas beyond it (a forged screen size):
        // such a picture could never show the canvas whole, so the movie is not opened.
        if (picture->nativeWidth < static_cast<float>(width) ||
            picture->nativeHeight < static_cast<float>(height)) {
            TraceFailure("GIF screen larger than the largest texture", function, path);
            return false;
        }
        return true;
    }

    // A frame with a delay sets the pace from then on; a frame without one shows frame 0 and
    // keeps the pace.
    void ShowFrame(uint32_t n) override {
        const int32_t delay = decoder.FrameDelay(static_cast<int32_t>(n));
        uint32_t shown = 0;
        if (delay != 0) {
            msPerFrame = static_cast<uint32_t>(delay) * 10;
            shown = n;
        }
        const uint32_t* pixels = decoder.FramePixels(static_cast<int32_t>(shown));
        if (pixels) WriteImagePixelBlock(image, pixels, width, height, 0);
    }

    uint32_t MsPerFrame() const override { return msPerFrame; }
    uint32_t FrameCount() const override { return frameCount; }

private:
    GifDecoder decoder;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameCount = 0;
    uint32_t msPerFrame = kPaceWithoutDelay;
};

}  // namespace

std::unique_ptr<Movie> OpenGifMovie(const char* path, const std::string& deletePath,
                                    const char* function) {
    auto movie = std::make_unique<GifMovie>();
    movie->path = path;
    movie->deletePath = deletePath;
    if (!movie->Open(function)) return nullptr;
    return movie;
}
