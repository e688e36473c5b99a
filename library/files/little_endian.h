// The byte layout shared by file streams and memory banks: 16- and 32-bit values stored low byte
// first and floats as their IEEE 754 single-precision bits. Written with shifts rather than memcpy
// of the value so the layout does not depend on the machine the native tests and fuzzers run on.
#pragma once

#include <cstdint>
#include <cstring>

inline void StoreLittleEndian16(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

inline void StoreLittleEndian32(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
}

inline uint16_t LoadLittleEndian16(const uint8_t* in) {
    return uint16_t(in[0] | (in[1] << 8));
}

inline uint32_t LoadLittleEndian32(const uint8_t* in) {
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) |
           (uint32_t(in[3]) << 24);
}

inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float FloatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
