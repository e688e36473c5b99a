// Writing an animated GIF from palette indices: how the movies example makes its colour wheel at
// start-up and how Gemcrest's art tool makes the scoreboard animation. Every pixel goes out as a
// literal 9-bit LZW code, with a clear code before a decoder's table would grow to 10 bits: no
// compression, but the simplest valid stream, which any decoder reads. It needs nothing of the
// library, so the examples ship it with their sources.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gif_file {

// LZW codes written least significant bit first into 255-byte sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out(out) {}
    void Put(uint32_t code, int width) {
        bits |= code << count;
        count += width;
        while (count >= 8) {
            block.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
            if (block.size() == 255) Flush();
        }
    }
    void Finish() {
        if (count > 0) block.push_back(uint8_t(bits));
        Flush();
        out.push_back(0);
    }

private:
    void Flush() {
        if (block.empty()) return;
        out.push_back(uint8_t(block.size()));
        out.insert(out.end(), block.begin(), block.end());
        block.clear();
    }
    std::vector<uint8_t>& out;
    std::vector<uint8_t> block;
    uint32_t bits = 0;
    int count = 0;
};

inline void Put16(std::vector<uint8_t>& out, int32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void PutFramePixels(std::vector<uint8_t>& out, const std::vector<uint8_t>& pixels) {
    out.push_back(8);  // minimum code size
    CodeWriter codes(out);
    int sinceClear = 0;
    codes.Put(256, 9);
    for (uint8_t pixel : pixels) {
        if (sinceClear == 250) {
            codes.Put(256, 9);
            sinceClear = 0;
        }
        codes.Put(pixel, 9);
        ++sinceClear;
    }
    codes.Put(257, 9);  // end of information
    codes.Finish();
}

}  // namespace gif_file

// A looping animated GIF of frames of width x height palette indices (palette: 256 RGB triples),
// `delay` hundredths of a second per frame; false when the file cannot be written.
inline bool WriteGif(const std::string& path, int32_t width, int32_t height,
                     const std::vector<uint8_t>& palette,
                     const std::vector<std::vector<uint8_t>>& frames, int32_t delay) {
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    gif_file::Put16(gif, width);
    gif_file::Put16(gif, height);
    gif.insert(gif.end(), {0xF7, 0, 0});  // a 256-colour global palette
    gif.insert(gif.end(), palette.begin(), palette.end());
    const uint8_t loop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                            'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    gif.insert(gif.end(), loop, loop + sizeof loop);
    for (const std::vector<uint8_t>& frame : frames) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0});
        gif_file::Put16(gif, delay);
        gif.insert(gif.end(), {0, 0, 0x2C});
        gif_file::Put16(gif, 0);
        gif_file::Put16(gif, 0);
        gif_file::Put16(gif, width);
        gif_file::Put16(gif, height);
        gif.push_back(0);
        gif_file::PutFramePixels(gif, frame);
    }
    gif.push_back(0x3B);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(gif.data(), 1, gif.size(), out) == gif.size();
    return std::fclose(out) == 0 && ok;
}
