// The GIF decoder behind animated-GIF movies: reads a whole GIF87a/GIF89a file at once and turns
// every image into a full-canvas 32-bit picture (0xAARRGGBB words, rows bottom-up), already
// composited over the frames before it. Platform-free; every read is bounded by the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/media_read_failure.h"

// The pixel budget of a load unless set otherwise: 2^28 pixels, 1 GiB of frames.
constexpr uint64_t kGifPixelBudget = uint64_t{1} << 28;

class GifByteReader;
struct GifColourTable;

class GifDecoder {
public:
    // Reads and decodes a file; false when it cannot be read or is not a GIF87a/GIF89a file, and
    // then failure, when given, says why.
    bool Load(const char* path, MediaReadFailure* failure = nullptr);
    // The same for a file image in memory.
    bool LoadMemory(const uint8_t* data, size_t size);

    // Pixels of a frame (Width() x Height() words, bottom row first); null for a frame not held.
    const uint32_t* FramePixels(int32_t frame) const;
    // A frame's delay in hundredths of a second; 0 for a frame not held or without a delay block.
    int32_t FrameDelay(int32_t frame) const;
    int32_t Width() const { return static_cast<int32_t>(width); }
    int32_t Height() const { return static_cast<int32_t>(height); }
    int32_t FrameCount() const { return static_cast<int32_t>(frames.size()); }

    // Largest number of decoded pixels (all frames together) a load may hold; reading stops at the
    // image that would pass it, as when memory runs out. A small GIF can declare a huge canvas
    // and many frames, so without a bound a few hundred bytes could ask for gigabytes.
    void SetPixelBudget(uint64_t pixels) { pixelBudget = pixels; }

private:
    struct Frame {
        std::vector<uint32_t> pixels;  // canvas-size, composited, bottom row first
        uint16_t delay = 0;
    };

    void Clear();
    // The blocks after the header: extensions and images, composited as they come.
    void ReadFrames(GifByteReader& in, const GifColourTable& global, uint8_t backgroundIndex);

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::unique_ptr<Frame>> frames;
    uint64_t pixelBudget = kGifPixelBudget;
};
