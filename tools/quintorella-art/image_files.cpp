// Byte-level writers for TGA, BMP and ICO. All multi-byte fields are little-endian.
#include "image_files.h"

#include <cstdio>

namespace {

// Builds complete picture files in memory, appending bytes strictly front to back. Because nothing
// is patched afterwards, sizes and offsets have to be known before the header that holds them is
// written. Pixels come from Canvas::ToRgba8 as top-down RGBA and are emitted from the last row up
// with blue first. The encoders touch no disk; WriteBytes does that as a separate step.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so 2835 (0x0B13) becomes 13 0B 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// BGRA rows bottom-up, as TGA, BMP and ICO all store them.
void PutBgraRowsBottomUp(std::vector<uint8_t>& out, const Canvas& canvas) {
    std::vector<uint8_t> rgba = canvas.ToRgba8();
    for (int y = canvas.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * canvas.Width() + x) * 4];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
}

// Appends exactly 40 bytes, the size it states in its first field; EncodeBmp24 counts on that for
// its pixel offset and file size.
void PutBitmapInfoHeader(std::vector<uint8_t>& out, int width, int height, int bitCount,
                         uint32_t imageSize) {
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height marks the rows as bottom-up, matching the order in which both callers
    // write them.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bitCount));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageSize);
    // The unit is pixels per metre: 72 / 0.0254 is about 2834.6, rounded up.
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
}

std::vector<uint8_t> IconImage(const Canvas& canvas) {
    const int w = canvas.Width(), h = canvas.Height();
    // One bit per pixel, padded to whole 32-bit words: 48 pixels need 6 bytes but take 8.
    const int maskStride = ((w + 31) / 32) * 4;
    std::vector<uint8_t> out;
    // The height covers the colour bitmap and the AND mask stacked on top of each other.
    PutBitmapInfoHeader(out, w, 2 * h, 32, static_cast<uint32_t>(w * h * 4 + maskStride * h));
    PutBgraRowsBottomUp(out, canvas);
    std::vector<uint8_t> rgba = canvas.ToRgba8();
    // A mask bit is set where the 8-bit alpha is 0. The leftmost pixel is the top bit of its byte,
    // so x = 10 sets 0x20 in row[1].
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] == 0)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeTga32(const Canvas& canvas) {
    std::vector<uint8_t> out;
    out.push_back(0);  // no image id
    out.push_back(0);  // no colour map
    out.push_back(2);  // uncompressed true colour
    // The colour map fields are unused but still take their five bytes, keeping the header at 18
    // bytes.
    for (int i = 0; i < 5; ++i)
        out.push_back(0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(canvas.Width()));
    Put16(out, static_cast<uint32_t>(canvas.Height()));
    out.push_back(32);
    out.push_back(0x08);  // 8 alpha bits, origin bottom-left
    PutBgraRowsBottomUp(out, canvas);
    return out;
}

std::vector<uint8_t> EncodeBmp24(const Canvas& canvas, const Rgba& background) {
    const int w = canvas.Width(), h = canvas.Height();
    // Rounds up to a multiple of four: 5 pixels give 15 bytes, stored as 16.
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t imageSize = static_cast<uint32_t>(stride * h);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 14 + 40 + imageSize);
    Put32(out, 0);
    Put32(out, 14 + 40);
    PutBitmapInfoHeader(out, w, h, 24, imageSize);
    for (int y = h - 1; y >= 0; --y) {
        // Compositing happens in a one-row scratch canvas, so the source stays unchanged.
        Canvas row(w, 1);
        for (int x = 0; x < w; ++x) {
            // The background is forced opaque so that the blended colour is final and dropping its
            // alpha loses nothing.
            row.At(x, 0) = WithAlpha(background, 1.0f);
            row.Blend(x, 0, canvas.At(x, y), 1.0f);
        }
        std::vector<uint8_t> rgba = row.ToRgba8();
        for (int x = 0; x < w; ++x) {
            out.push_back(rgba[x * 4 + 2]);
            out.push_back(rgba[x * 4 + 1]);
            out.push_back(rgba[x * 4 + 0]);
        }
        for (int pad = w * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> EncodeIco(const std::vector<Canvas>& images) {
    // Bodies are encoded first because each directory entry needs its image's byte count and
    // offset.
    std::vector<std::vector<uint8_t>> bodies;
    for (const Canvas& c : images)
        bodies.push_back(IconImage(c));
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, static_cast<uint32_t>(images.size()));
    // The first image follows the 6-byte header and 16 bytes per entry: six images start at 102.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A size byte of 0 means 256.
        out.push_back(static_cast<uint8_t>(images[i].Width() & 0xFF));
        out.push_back(static_cast<uint8_t>(images[i].Height() & 0xFF));
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits per pixel
        Put32(out, static_cast<uint32_t>(bodies[i].size()));
        Put32(out, offset);
        // This running sum holds only while the bodies are appended in the same order as their
        // entries.
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const auto& body : bodies)
        out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered data and can fail too, so it counts towards the result. It stands
    // first so that the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}
