// GIF LZW decompression (variable code width 3..12 bits, least significant bit first, deferred
// clear when the table is full). Strings are written straight into the output line, back to
// front, whenever they fit; only a string that crosses a line end goes through a stack.
#include "media/gif_lzw.h"

#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kMaxCodes = 4096;

// Reads codes of up to 12 bits from a byte buffer without ever touching a byte beyond it.
class CodeReader {
public:
    CodeReader(const uint8_t* data, size_t size) : data(data), bitCount(uint64_t{size} * 8) {}

    bool Read(uint32_t width, uint32_t& code) {
        if (bitPosition + width > bitCount) return false;
        const size_t byte = static_cast<size_t>(bitPosition >> 3);
        const size_t bytesLeft = static_cast<size_t>((bitCount >> 3) - byte);
        uint32_t window = data[byte];
        if (bytesLeft > 1) window |= uint32_t{data[byte + 1]} << 8;
        if (bytesLeft > 2) window |= uint32_t{data[byte + 2]} << 16;
        code = (window >> (bitPosition & 7)) & ((1u << width) - 1);
        bitPosition += width;
        return true;
    }

private:
    const uint8_t* data;
    uint64_t bitCount;
    uint64_t bitPosition = 0;
};

// Collects indexes into lines and hands each full line to the sink.
class LineWriter {
public:
    // The line is left uninitialised: only the `used` indexes written so far are ever handed on,
    // and an image may declare a width of 65535 that its codes never fill.
    LineWriter(uint32_t width, GifLineSink& sink)
        : line(new uint16_t[width]), width(width), sink(sink) {}

    // Writes the string of `code` (length `length`); false once the sink wants no more lines.
    bool Put(const uint16_t* prefix, const uint16_t* suffix, uint32_t code, uint32_t length) {
        if (length <= width - used) {
            uint16_t* out = line.get() + used + length;
            for (uint32_t c = code, n = length; n > 0; --n) {
                *--out = suffix[c];
                c = prefix[c];
            }
            used += length;
            return used < width || Flush();
        }
        uint16_t* out = stack + length;
        for (uint32_t c = code, n = length; n > 0; --n) {
            *--out = suffix[c];
            c = prefix[c];
        }
        const uint16_t* from = stack;
        while (length > 0) {
            const uint32_t take = length < width - used ? length : width - used;
            std::memcpy(line.get() + used, from, take * sizeof(uint16_t));
            used += take;
            from += take;
            length -= take;
            if (used == width && !Flush()) return false;
        }
        return true;
    }

    bool PutOne(uint16_t index) {
        line[used++] = index;
        return used < width || Flush();
    }

    // The partly filled last line, if any.
    void Finish() {
        if (used > 0) sink.Line(line.get(), used);
        used = 0;
    }

private:
    bool Flush() {
        used = 0;
        return sink.Line(line.get(), width);
    }

    std::unique_ptr<uint16_t[]> line;
    uint32_t width;
    uint32_t used = 0;
    GifLineSink& sink;
    uint16_t stack[kMaxCodes + 1];
};

}  // namespace

uint32_t DecodeGifLzw(const uint8_t* codes, size_t size, uint32_t minCodeSize, uint32_t lineWidth,
                      GifLineSink& sink) {
    if (minCodeSize < 2 || minCodeSize > 9 || lineWidth == 0) return 0;
    uint16_t prefix[kMaxCodes], suffix[kMaxCodes], first[kMaxCodes], length[kMaxCodes];
    const uint32_t clear = 1u << minCodeSize, end = clear + 1;
    for (uint32_t i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = first[i] = static_cast<uint16_t>(i);
        length[i] = 1;
    }
    uint32_t width = minCodeSize + 1, limit = 1u << width, next = clear + 2;
    bool havePrevious = false;
    uint32_t previous = 0, badCodes = 0;
    CodeReader reader(codes, size);
    auto writer = std::make_unique<LineWriter>(lineWidth, sink);
    uint32_t code;
    while (reader.Read(width, code)) {
        if (code == clear) {
            width = minCodeSize + 1;
            limit = 1u << width;
            next = clear + 2;
            havePrevious = false;
            continue;
        }
        if (code == end) break;
        if (!havePrevious) {
            // The first code after a clear stands for itself; nothing is added to the table.
            if (code >= next) code = 0;
            if (!writer->Put(prefix, suffix, code, 1)) return badCodes;
            previous = code;
            havePrevious = true;
            continue;
        }
        uint16_t firstOfCurrent;
        if (code < next) {
            firstOfCurrent = first[code];
            if (!writer->Put(prefix, suffix, code, length[code])) return badCodes;
        } else {
            // The entry about to be made (previous string plus its own first index). A code past
            // it is damage: it is read the same way and stands for that entry from now on.
            if (code > next) ++badCodes;
            firstOfCurrent = first[previous];
            if (!writer->Put(prefix, suffix, previous, length[previous])) return badCodes;
            if (!writer->PutOne(firstOfCurrent)) return badCodes;
            code = next < kMaxCodes ? next : previous;
        }
        if (next < kMaxCodes) {
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = firstOfCurrent;
            first[next] = first[previous];
            length[next] = static_cast<uint16_t>(length[previous] + 1);
            ++next;
            if (next == limit && width < 12) {
                ++width;
                limit <<= 1;
            }
        }
        previous = code;
    }
    writer->Finish();
    return badCodes;
}
