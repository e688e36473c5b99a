// Writes small seed corpora for the fuzz targets: LZ blocks (with their 2-byte destination size in
// front), packs of both versions in every encoding (without the 8 bytes the targets add), and
// stream files of strings and lines (with the byte that orders the reads in front).
// Usage: ardelix_fuzz_seeds OUTDIR  (creates OUTDIR/lz, OUTDIR/pack103, OUTDIR/pack210 and
// OUTDIR/streams).
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ardelix/packs.h"
#include "packs/pack_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Sample(size_t n, unsigned seed) {
    Bytes out;
    const char* words[] = {"pin ", "head ", "panel ", "\n", "1234567890", "menu item "};
    while (out.size() < n) {
        seed = seed * 1103515245u + 12345u;
        const char* w = words[(seed >> 16) % 6];
        while (*w)
            out.push_back(uint8_t(*w++));
    }
    out.resize(n);
    return out;
}

bool Save(const std::string& path, const Bytes& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

Bytes Load(const std::string& path) {
    Bytes data;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            data.push_back(uint8_t(c));
        std::fclose(f);
    }
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ardelix_fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::string root = argv[1];
    for (const char* sub : {"", "/lz", "/pack103", "/pack210", "/streams"})
        mkdir((root + sub).c_str(), 0755);

    const std::vector<Bytes> inputs = {
        Bytes(), Bytes(40, 'a'), Sample(300, 1), Sample(2000, 2),
        Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'x', 'y', 'z'}};
    Bytes work(BlockCodecWorkSize);
    int written = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        Bytes block(inputs[i].size() + BlockCodecMaxExpansion);
        uint32_t length = 0;
        CompressBlock(work.data(), inputs[i].data(), uint32_t(inputs[i].size()), block.data(),
                      &length);
        block.resize(length);
        Bytes seed = {uint8_t(inputs[i].size()), uint8_t(inputs[i].size() >> 8)};
        seed.insert(seed.end(), block.begin(), block.end());
        written += Save(root + "/lz/block" + std::to_string(i), seed);
    }

    PackLayout layout;
    layout.files = {
        {"a.txt", Sample(200, 3)}, {"GFX\\b.tga", Sample(500, 4)}, {"GFX\\C\\c", Bytes(30, 'c')}};
    layout.folders = {"GFX\\C\\D"};
    const std::pair<PackEncoding, const char*> encodings[] = {
        {PackEncoding::Raw, "raw"}, {PackEncoding::Lz, "lz"}, {PackEncoding::Gzip, "gzip"}};
    for (int version : {103, 210}) {
        for (const auto& [encoding, name] : encodings) {
            if (version == 103 && encoding == PackEncoding::Gzip) continue;
            const std::string dir = root + (version == 103 ? "/pack103/" : "/pack210/");
            const std::string full = dir + "full.tmp";
            std::string error;
            if (!WritePackFile(full, version, layout, encoding, &error)) {
                std::fprintf(stderr, "ardelix_fuzz_seeds: %s\n", error.c_str());
                return 1;
            }
            Bytes pack = Load(full);
            std::remove(full.c_str());
            written += Save(dir + name, Bytes(pack.begin() + 8, pack.end()));
        }
    }
    // Strings, lines with every ending, a text past 1023 characters, values; each read order.
    const std::string texts[] = {std::string("abc\0\0de\0", 9), "a\rb\r\nc\nd\n\re",
                                 std::string(1500, 'x') + "\r\n" + std::string(1100, 'y'),
                                 std::string("\x01\0\0\0\0\0\x80\x3Fline\r\n", 14)};
    const uint8_t orders[] = {0x00, 0x55, 0xE4, 0x1B};
    for (size_t t = 0; t < sizeof texts / sizeof texts[0]; ++t) {
        for (uint8_t order : orders) {
            Bytes seed = {order};
            seed.insert(seed.end(), texts[t].begin(), texts[t].end());
            written += Save(
                root + "/streams/text" + std::to_string(t) + "_" + std::to_string(order), seed);
        }
    }

    std::printf("%d seeds written to %s\n", written, root.c_str());
    return 0;
}
