// Fuzzes the LZ block decoder with arbitrary blocks and destination sizes (every write must stay in
// an exactly sized heap buffer), and checks that any input survives a compress/decompress round
// trip unchanged, through a block equal to the plain coder's.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ardelix/packs.h"
#include "support/lz_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static uint8_t work[BlockCodecWorkSize];
    // The first two bytes choose the destination size, the rest is the block.
    const uint32_t capacity = uint32_t(data[0]) | (uint32_t(data[1]) << 8);
    const uint8_t* block = data + 2;
    const uint32_t blockLength = uint32_t(size - 2);
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity > 0 ? capacity : 1]);
    uint32_t written = 0;
    if (DecompressBlock(work, block, blockLength, out.get(), capacity, &written) &&
        written > capacity)
        __builtin_trap();

    std::vector<uint8_t> compressed(blockLength + BlockCodecMaxExpansion);
    CompressBlock(work, block, blockLength, compressed.data(), &written);
    if (written > compressed.size()) __builtin_trap();
    compressed.resize(written);
    if (compressed != lzreference::Compress(std::vector<uint8_t>(block, block + blockLength)))
        __builtin_trap();
    std::unique_ptr<uint8_t[]> back(new uint8_t[blockLength > 0 ? blockLength : 1]);
    uint32_t decoded = 0;
    if (!DecompressBlock(work, compressed.data(), written, back.get(), blockLength, &decoded))
        __builtin_trap();
    if (decoded != blockLength ||
        (blockLength > 0 && std::memcmp(back.get(), block, blockLength) != 0))
        __builtin_trap();
    return 0;
}
