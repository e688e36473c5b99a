// Fuzzes the GIF decoder with arbitrary files: every frame it keeps must be a whole canvas that
// can be read to its last pixel, and nothing may be read or written outside a buffer (ASan).
#include <cstddef>
#include <cstdint>

#include "media/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GifDecoder gif;
    // The decoder's own bound, set low: a forged canvas of 65535 x 65535 is refused by the same
    // check at any budget, and 64 Ki pixels still hold several frames of a 100 x 100 canvas, while
    // a larger budget only makes every input that declares a big canvas fill megabytes of pixels.
    gif.SetPixelBudget(uint64_t{1} << 16);
    gif.LoadMemory(data, size);
    const size_t pixels = size_t(gif.Width()) * size_t(gif.Height());
    uint32_t sum = 0;
    for (int32_t f = 0; f < gif.FrameCount(); ++f) {
        const uint32_t* frame = gif.FramePixels(f);
        if (pixels > 0 && frame == nullptr) __builtin_trap();
        if (pixels > 0) sum += frame[0] + frame[pixels - 1];
        sum += uint32_t(gif.FrameDelay(f));
    }
    return sum == 0x12345678u ? 0 : 0;
}
