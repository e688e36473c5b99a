// Helpers for pack tests: sample entry contents, writing a pack through the library's writer, and
// reading, patching and rewriting pack files to model damage.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "packs/pack_format.h"
#include "packs/pack_writer.h"
#include "support/file_bytes.h"

namespace packtest {

using Bytes = std::vector<uint8_t>;

inline Bytes Text(size_t n, uint32_t seed) {
    static const char* words[] = {"pin ",  "head ", "panel ",  "menu ",
                                  "item ", "\n",    "colour ", "row "};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        const char* w = words[rng() % 8];
        while (*w)
            out.push_back(uint8_t(*w++));
    }
    out.resize(n);
    return out;
}

inline Bytes Noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = uint8_t(rng());
    return out;
}

// Removes the old file first: rewriting a file in place by truncation makes some file systems
// flush it to disk each time, which slows tests that rewrite a pack thousands of times.
inline void WriteAll(const std::string& path, const Bytes& data) {
    std::remove(path.c_str());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!data.empty()) {
        ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    }
    std::fclose(f);
}

inline void WritePack(const std::string& path, int version, const PackLayout& layout,
                      PackEncoding encoding) {
    std::string error;
    ASSERT_TRUE(WritePackFile(path, version, layout, encoding, &error)) << error;
}

inline void Patch32(Bytes* data, size_t at, uint32_t value) {
    packformat::WriteLe32(data->data() + at, value);
}
inline uint32_t Read32(const Bytes& data, size_t at) {
    return packformat::ReadLe32(data.data() + at);
}

}  // namespace packtest
