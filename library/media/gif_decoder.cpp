// GIF block structure and compositing: header, colour tables, extensions (every extension is
// skipped sub-block by sub-block up to its terminator, so long comments or XMP packets cannot
// derail the parser), image descriptors, and each frame laid over the canvas the previous frame's
// disposal left. Frames are decoded straight into their canvas-size block, so a forged frame size
// costs no memory and nothing lands outside the canvas.
#include "media/gif_decoder.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "media/gif_lzw.h"

namespace {

// Colours for frames without any colour table, chosen by index modulo 16 (red, green, blue).
constexpr uint8_t kDefaultPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Indexes reach 511 with a minimum code size of 9; an index beyond its colour table is opaque
// black, as it is for the usual decoders, which pad short tables with black.
constexpr uint32_t kIndexCount = 512;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

// Reads the file image without ever stepping past its end.
class GifByteReader {
public:
    GifByteReader(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool Byte(uint8_t& value) {
        if (position >= size) return false;
        value = data[position++];
        return true;
    }
    // The next n bytes, or null (and nothing consumed) when fewer are left.
    const uint8_t* Take(size_t n) {
        if (size - position < n) return nullptr;
        const uint8_t* at = data + position;
        position += n;
        return at;
    }
    // Skips data sub-blocks up to and including the zero-size terminator (or the end of the data).
    void SkipSubBlocks() {
        uint8_t length;
        while (Byte(length) && length != 0) {
            if (!Take(length)) position = size;
        }
    }
    // Joins data sub-blocks up to the terminator into `out` (a truncated last block gives what is
    // there).
    void JoinSubBlocks(std::vector<uint8_t>& out) {
        out.clear();
        uint8_t length;
        while (Byte(length) && length != 0) {
            const size_t n = length < size - position ? length : size - position;
            out.insert(out.end(), data + position, data + position + n);
            position += n;
        }
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

namespace {

uint16_t Word(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t Argb(const uint8_t* rgb) {
    return kOpaqueBlack | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

}  // namespace

struct GifColourTable {
    const uint8_t* rgb = nullptr;  // count triples inside the file image
    uint32_t count = 0;

    uint32_t Colour(uint32_t index) const {
        return index < count ? Argb(rgb + 3 * index) : kOpaqueBlack;
    }
};

namespace {

// Reads a colour table of 2^(size+1) entries when `present`; false when the file ends inside it.
bool ReadColourTable(GifByteReader& in, bool present, uint8_t packed, GifColourTable& table) {
    table = GifColourTable();
    if (!present) return true;
    const uint32_t count = 2u << (packed & 7);
    table.rgb = in.Take(3 * size_t{count});
    table.count = table.rgb ? count : 0;
    return table.rgb != nullptr;
}

// The graphic control extension that precedes an image.
struct Control {
    bool present = false;
    uint8_t packed = 0;
    uint16_t delay = 0;
    uint8_t transparentIndex = 0;

    bool Transparent() const { return present && (packed & 1) != 0; }
    uint32_t Disposal() const { return present ? (packed >> 2) & 7 : 0; }
};

// Image rows arrive in stream order; this gives the row of the image each line belongs to.
class RowOrder {
public:
    RowOrder(uint32_t height, bool interlaced) : height(height), interlaced(interlaced) {}

    uint32_t RowOfLine(uint32_t line) const {
        if (!interlaced) return line;
        // Passes: rows 0, 8, 16 ...; 4, 12 ...; 2, 6, 10 ...; 1, 3, 5 ...
        static constexpr uint32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            const uint32_t rows =
                height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
            if (line < rows) return kStart[pass] + line * kStep[pass];
            line -= rows;
        }
        return height;  // beyond the image
    }

private:
    uint32_t height;
    bool interlaced;
};

// Writes decoded lines into a frame block that starts as a copy of the canvas: opaque pixels
// replace the canvas pixel, transparent ones leave it, as does every pixel the image leaves out.
class FrameWriter : public GifLineSink {
public:
    FrameWriter(uint32_t* block, uint32_t canvasWidth, uint32_t canvasHeight, uint32_t left,
                uint32_t top, uint32_t imageHeight, bool interlaced, const uint32_t* colours)
        : block(block),
          canvasWidth(canvasWidth),
          canvasHeight(canvasHeight),
          left(left),
          top(top),
          imageHeight(imageHeight),
          order(imageHeight, interlaced),
          colours(colours) {}

    bool Line(const uint16_t* indexes, uint32_t count) override {
        const uint32_t row = order.RowOfLine(linesSeen++);
        if (row < imageHeight && left < canvasWidth && uint64_t{top} + row < canvasHeight) {
            // Rows are stored bottom-up: canvas row y lives at block row height - 1 - y.
            uint32_t* out = block + size_t{canvasHeight - 1 - (top + row)} * canvasWidth + left;
            const uint32_t visible = canvasWidth - left < count ? canvasWidth - left : count;
            for (uint32_t x = 0; x < visible; ++x) {
                const uint32_t argb = colours[indexes[x]];
                if (argb >> 24) out[x] = argb;
            }
        }
        return linesSeen < imageHeight;
    }

private:
    uint32_t* block;
    uint32_t canvasWidth, canvasHeight, left, top, imageHeight;
    RowOrder order;
    const uint32_t* colours;
    uint32_t linesSeen = 0;
};

void FillColours(uint32_t* colours, const GifColourTable& local, const GifColourTable& global,
                 const Control& control) {
    const GifColourTable* table = local.rgb ? &local : global.rgb ? &global : nullptr;
    for (uint32_t i = 0; i < kIndexCount; ++i)
        colours[i] = table ? table->Colour(i) : Argb(kDefaultPalette[i % 16]);
    if (table && control.Transparent()) colours[control.transparentIndex] = 0;
}

}  // namespace

void GifDecoder::Clear() {
    width = height = 0;
    frames.clear();
}

bool GifDecoder::Load(const char* path, MediaReadFailure* failure) {
    auto fail = [&](MediaReadFailure reason) {
        if (failure) *failure = reason;
        return false;
    };
    Clear();
    if (!path) return fail({nullptr, 0, "no file name"});
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return fail({"fopen", 0, nullptr});
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    bool complete = true;
    try {
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
    } catch (const std::bad_alloc&) {
        complete = false;  // a file larger than memory is not a movie this library can hold
    }
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) return fail({"fread", 0, nullptr});
    if (!complete) return fail({nullptr, 0, "larger than memory can hold"});
    if (!LoadMemory(bytes.data(), bytes.size()))
        return fail({nullptr, 0, "not a GIF87a or GIF89a file with a logical screen"});
    return true;
}

bool GifDecoder::LoadMemory(const uint8_t* data, size_t size) {
    Clear();
    if (!data) return false;
    GifByteReader in(data, size);
    const uint8_t* signature = in.Take(6);
    if (!signature || std::memcmp(signature, "GIF", 3) != 0 ||
        (std::memcmp(signature + 3, "87a", 3) != 0 && std::memcmp(signature + 3, "89a", 3) != 0))
        return false;
    const uint8_t* screen = in.Take(7);
    if (!screen) return false;
    width = Word(screen);
    height = Word(screen + 2);
    const uint8_t screenPacked = screen[4], backgroundIndex = screen[5];
    GifColourTable global;
    if (!ReadColourTable(in, (screenPacked & 0x80) != 0, screenPacked, global)) return true;

    // Running out of memory ends reading at the image that needed it; the frames before stay.
    try {
        ReadFrames(in, global, backgroundIndex);
    } catch (const std::bad_alloc&) {}
    return true;
}

void GifDecoder::ReadFrames(GifByteReader& in, const GifColourTable& global,
                            uint8_t backgroundIndex) {
    const size_t canvasPixels = size_t{width} * height;
    std::vector<uint32_t> background;  // the first frame's backdrop
    std::vector<uint32_t> disposedTo;  // what disposal 2 leaves: the background colour, opaque
    const uint32_t* canvas = nullptr;  // what the next frame is laid over
    uint64_t pixelsHeld = 0;
    Control pending;
    std::vector<uint8_t> codes;
    uint32_t colours[kIndexCount];

    uint8_t introducer;
    while (in.Byte(introducer)) {
        if (introducer == '!') {
            uint8_t label, length;
            if (!in.Byte(label)) break;
            if (label == 0xF9 && in.Byte(length)) {
                const uint8_t* body = in.Take(length);
                pending = Control();
                if (body && length >= 4) {
                    pending.present = true;
                    pending.packed = body[0];
                    pending.delay = Word(body + 1);
                    pending.transparentIndex = body[3];
                }
            }
            in.SkipSubBlocks();
            continue;
        }
        if (introducer != ',') break;  // the trailer, or anything this decoder cannot follow

        const Control control = pending;
        pending = Control();
        const uint8_t* descriptor = in.Take(9);
        if (!descriptor) break;
        GifColourTable local;
        uint8_t minCodeSize;
        if (!ReadColourTable(in, (descriptor[8] & 0x80) != 0, descriptor[8], local) ||
            !in.Byte(minCodeSize) || minCodeSize < 2 || minCodeSize > 9)
            break;
        in.JoinSubBlocks(codes);
        const uint64_t needed = pixelsHeld + canvasPixels * (frames.empty() ? 3 : 1);
        if (needed > pixelBudget) break;

        if (frames.empty()) {
            // The backdrop: the global table's colour at the background index (transparent when
            // the first frame's transparent index is that index) or the default palette's black.
            uint32_t backdrop = Argb(kDefaultPalette[0]), opaque = backdrop;
            if (global.rgb) {
                opaque = backdrop = global.Colour(backgroundIndex);
                if (control.present && control.transparentIndex == backgroundIndex)
                    backdrop &= 0x00FFFFFFu;
            }
            background.assign(canvasPixels, backdrop);
            disposedTo.assign(canvasPixels, opaque);
            canvas = background.data();
            pixelsHeld += 2 * canvasPixels;
        }
        auto frame = std::make_unique<Frame>();
        frame->delay = control.delay;
        frame->pixels.assign(canvas, canvas + canvasPixels);
        pixelsHeld += canvasPixels;

        const uint32_t imageWidth = Word(descriptor + 4), imageHeight = Word(descriptor + 6);
        // An image narrower or lower than the canvas goes to its place; one that covers the
        // canvas both ways is taken from its own top-left corner.
        const bool placed = imageWidth < width || imageHeight < height;
        FillColours(colours, local, global, control);
        FrameWriter writer(frame->pixels.data(), width, height, placed ? Word(descriptor) : 0,
                           placed ? Word(descriptor + 2) : 0, imageHeight,
                           (descriptor[8] & 0x40) != 0, colours);
        if (canvasPixels > 0 && imageHeight > 0)
            DecodeGifLzw(codes.data(), codes.size(), minCodeSize, imageWidth, writer);

        const uint32_t disposal = control.Disposal();
        if (disposal < 2) {
            canvas = frame->pixels.data();
        } else if (disposal == 2) {
            canvas = disposedTo.data();
        }
        frames.push_back(std::move(frame));
    }
}

const uint32_t* GifDecoder::FramePixels(int32_t frame) const {
    if (frame < 0 || frame >= FrameCount()) return nullptr;
    return frames[static_cast<size_t>(frame)]->pixels.data();
}

int32_t GifDecoder::FrameDelay(int32_t frame) const {
    if (frame < 0 || frame >= FrameCount()) return 0;
    return frames[static_cast<size_t>(frame)]->delay;
}
