// The damage every loader is tried with, made from one good file of its format: empty, cut short at
// several points (inside and just after the header, halfway), the header followed by random bytes,
// and fields forged to declare a huge size. Each format says how long its header is and which
// fields declare sizes.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using FileBytes = std::vector<uint8_t>;

struct DamagedFile {
    std::string what;
    FileBytes bytes;
};

struct SizeForgery {
    std::string what;
    std::function<void(FileBytes*)> forge;
};

inline void PutLe32(FileBytes* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*b)[at + size_t(i)] = uint8_t(v >> (8 * i));
}
inline void PutBe32(FileBytes* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*b)[at + size_t(i)] = uint8_t(v >> (8 * (3 - i)));
}
inline void PutLe16(FileBytes* b, size_t at, uint16_t v) {
    (*b)[at] = uint8_t(v);
    (*b)[at + 1] = uint8_t(v >> 8);
}
inline void PutBe16(FileBytes* b, size_t at, uint16_t v) {
    (*b)[at] = uint8_t(v >> 8);
    (*b)[at + 1] = uint8_t(v);
}

inline std::vector<DamagedFile> DamagedVersions(const FileBytes& good, size_t headerLength,
                                                const std::vector<SizeForgery>& forgeries,
                                                uint32_t seed = 1) {
    std::vector<DamagedFile> out;
    out.push_back({"empty", {}});
    const size_t cuts[] = {1, headerLength / 2, headerLength, (headerLength + good.size()) / 2};
    for (size_t cut : cuts) {
        if (cut == 0 || cut >= good.size()) continue;
        out.push_back({"cut at " + std::to_string(cut) + " of " + std::to_string(good.size()),
                       FileBytes(good.begin(), good.begin() + long(cut))});
    }
    // The header stays; what should follow is random and half as long.
    std::mt19937 rng(seed);
    FileBytes noisy(good.begin(), good.begin() + long(headerLength));
    for (size_t i = headerLength; i < (headerLength + good.size()) / 2; ++i)
        noisy.push_back(uint8_t(rng()));
    out.push_back({"header then random bytes", noisy});
    for (const SizeForgery& f : forgeries) {
        FileBytes forged = good;
        f.forge(&forged);
        out.push_back({"huge " + f.what, forged});
    }
    return out;
}
