// Gzip decoding with an output limit, for callers that know how large the result must be (the pack
// reader): a forged or damaged member cannot make them decode more than they will accept.
#pragma once

#include <cstddef>
#include <cstdint>

// As GunzipMemoryBlock, but fails as soon as the output would exceed limit bytes.
uint8_t* GunzipMemoryBlockLimited(const uint8_t* data, uint32_t size, uint32_t limit,
                                  uint32_t* outSize);
