// Builds small GIF files in memory for decoder tests: screen, colour tables, graphic control and
// other extensions, images whose indexes are coded as plain literal LZW codes (a clear code before
// the table would make the code width grow), and hand-made code streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct GifImageSpec {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    Bytes localTable;  // RGB triples; 2^n entries, empty for none
    std::vector<uint16_t> indexes;
    uint8_t minCodeSize = 8;
    bool control = false;  // a graphic control extension before the image
    uint8_t disposal = 0;
    bool transparentFlag = false;
    uint8_t transparentIndex = 0;
    uint16_t delay = 0;
};

class GifBuilder {
public:
    GifBuilder(uint16_t width, uint16_t height, const Bytes& globalTable = {},
               uint8_t backgroundIndex = 0, const char* version = "89a") {
        Append("GIF");
        Append(version);
        Word(width);
        Word(height);
        bytes.push_back(globalTable.empty() ? 0 : uint8_t(0x80 | TableBits(globalTable)));
        bytes.push_back(backgroundIndex);
        bytes.push_back(0);
        bytes.insert(bytes.end(), globalTable.begin(), globalTable.end());
    }

    GifBuilder& Control(uint8_t packed, uint16_t delay, uint8_t transparentIndex) {
        bytes.insert(bytes.end(), {'!', 0xF9, 4, packed});
        Word(delay);
        bytes.insert(bytes.end(), {transparentIndex, 0});
        return *this;
    }

    GifBuilder& Image(const GifImageSpec& image) {
        if (image.control) {
            Control(uint8_t((image.disposal << 2) | (image.transparentFlag ? 1 : 0)), image.delay,
                    image.transparentIndex);
        }
        bytes.push_back(',');
        Word(image.left);
        Word(image.top);
        Word(image.width);
        Word(image.height);
        uint8_t packed = image.interlaced ? 0x40 : 0;
        if (!image.localTable.empty()) packed |= uint8_t(0x80 | TableBits(image.localTable));
        bytes.push_back(packed);
        bytes.insert(bytes.end(), image.localTable.begin(), image.localTable.end());
        bytes.push_back(image.minCodeSize);
        SubBlocks(LiteralCodes(image.indexes, image.minCodeSize));
        return *this;
    }

    // An image descriptor followed by the given code size and already packed code bytes.
    GifBuilder& RawImage(uint16_t width, uint16_t height, uint8_t minCodeSize, const Bytes& codes) {
        bytes.push_back(',');
        Word(0);
        Word(0);
        Word(width);
        Word(height);
        bytes.push_back(0);
        bytes.push_back(minCodeSize);
        SubBlocks(codes);
        return *this;
    }

    // An extension with the given label and data, cut into sub-blocks of at most 255 bytes.
    GifBuilder& Extension(uint8_t label, const Bytes& data) {
        bytes.insert(bytes.end(), {'!', label});
        SubBlocks(data);
        return *this;
    }

    GifBuilder& Raw(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    Bytes Finish(bool trailer = true) const {
        Bytes out = bytes;
        if (trailer) out.push_back(';');
        return out;
    }

    // Packs codes of the given widths least significant bit first.
    static Bytes PackCodes(const std::vector<std::pair<uint32_t, uint32_t>>& codeAndWidth) {
        Bytes out;
        uint32_t buffer = 0, bits = 0;
        for (const auto& [code, width] : codeAndWidth) {
            buffer |= code << bits;
            bits += width;
            while (bits >= 8) {
                out.push_back(uint8_t(buffer));
                buffer >>= 8;
                bits -= 8;
            }
        }
        if (bits > 0) out.push_back(uint8_t(buffer));
        return out;
    }

    // Every index as a literal code; a clear code just before the table would widen the codes.
    static Bytes LiteralCodes(const std::vector<uint16_t>& indexes, uint8_t minCodeSize) {
        const uint32_t clear = 1u << minCodeSize, width = minCodeSize + 1u;
        std::vector<std::pair<uint32_t, uint32_t>> codes = {{clear, width}};
        uint32_t run = 0;
        for (uint16_t index : indexes) {
            if (run == clear - 2) {
                codes.push_back({clear, width});
                run = 0;
            }
            codes.push_back({index, width});
            ++run;
        }
        codes.push_back({clear + 1, width});
        return PackCodes(codes);
    }

private:
    static uint8_t TableBits(const Bytes& table) {
        uint8_t bits = 0;
        while ((2u << bits) * 3 < table.size())
            ++bits;
        return bits;
    }
    void Append(const char* text) {
        bytes.insert(bytes.end(), text, text + std::string(text).size());
    }
    void Word(uint16_t value) {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
    }
    void SubBlocks(const Bytes& data) {
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t n = std::min<size_t>(255, data.size() - at);
            bytes.push_back(uint8_t(n));
            bytes.insert(bytes.end(), data.begin() + at, data.begin() + at + n);
        }
        bytes.push_back(0);
    }

    Bytes bytes;
};
