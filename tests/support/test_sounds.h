// Sound files the tests make for themselves instead of committing binaries.
#pragma once

#include <cstdint>
#include <vector>

// A 16-bit mono PCM WAV at 22050 samples per second: `samples` samples of a square wave.
inline std::vector<uint8_t> SquareWaveWav(uint32_t samples) {
    std::vector<uint8_t> out;
    auto text = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    text("RIFF");
    u32(36 + samples * 2);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    text("data");
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        u16((i / 25) % 2 ? 0x2000 : 0xE000);
    return out;
}
