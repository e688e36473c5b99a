// The LZW stage of the GIF decoder: turns an image's code stream (its data sub-blocks joined into
// one buffer) into lines of colour indexes. Kept apart from the block parser so the hot loop has
// no file structure in it; platform-free, and it never reads past the codes or writes past a line.
#pragma once

#include <cstddef>
#include <cstdint>

// Receives the decoded lines of one image, top to bottom in stream order.
class GifLineSink {
public:
    virtual ~GifLineSink() = default;
    // One line of `count` indexes (count is the line width, or less for the last, partial line).
    // Returning false stops decoding: the image has all the lines it can use.
    virtual bool Line(const uint16_t* indexes, uint32_t count) = 0;
};

// Decodes codes[0 .. size) with the given minimum code size (2 ... 9) into lines of lineWidth
// indexes. Stops at the end code, at the end of the codes (the lines so far stay) or when the sink
// says so. Returns the number of codes beyond the next free table entry that had to be repaired.
uint32_t DecodeGifLzw(const uint8_t* codes, size_t size, uint32_t minCodeSize, uint32_t lineWidth,
                      GifLineSink& sink);
