// A looping tone steered by the mouse: the pointer's height sets the loudness (top is full), its
// horizontal place the pan, and the left button pauses and continues. The tone is written as a
// WAV file into the working folder first, so the example needs no assets. Close the window to quit.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ardelix.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// One second of a 330 Hz tone, 16-bit mono at 22050 Hz, as a PCM WAV file.
bool WriteTone(const char* path) {
    const uint32_t rate = 22050;
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    PutLittleEndian(file, 36 + rate * 2, 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        file.push_back(uint8_t(c));
    PutLittleEndian(file, 16, 4);
    PutLittleEndian(file, 1, 2);  // PCM
    PutLittleEndian(file, 1, 2);  // mono
    PutLittleEndian(file, rate, 4);
    PutLittleEndian(file, rate * 2, 4);
    PutLittleEndian(file, 2, 2);
    PutLittleEndian(file, 16, 2);
    for (char c : {'d', 'a', 't', 'a'})
        file.push_back(uint8_t(c));
    PutLittleEndian(file, rate * 2, 4);
    for (uint32_t i = 0; i < rate; ++i) {
        const double sample = 12000.0 * std::sin(2.0 * 3.14159265358979 * 330.0 * i / rate);
        PutLittleEndian(file, uint32_t(int16_t(sample)), 2);
    }
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int GameMain() {
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    if (!WriteTone("example_tone.wav")) return 1;
    const int32_t tone = OpenSoundFile("example_tone.wav");
    MarkSoundLooping(tone);
    const int32_t channel = StartSound(tone);
    bool paused = false;
    while (PumpFrame()) {
        const float loudness = 1.0f - float(GetMouseY()) / kHeight;
        const float pan = 1.0f - 2.0f * float(GetMouseX()) / kWidth;  // +1 is full left
        SetChannelVolume(channel, loudness);
        SetChannelPan(channel, pan);
        if (MouseClicked(1)) {
            paused = !paused;
            paused ? SuspendChannel(channel) : ContinueChannel(channel);
        }
        ClearScreen();
        SetDrawColorARGB(IsChannelActive(channel) ? 0xFF40C040 : 0xFF804040);
        DrawRectangle(0, GetMouseY(), kWidth, kHeight - GetMouseY(), 1);
        PresentFrame();
    }
    ReleaseSound(tone);
    std::remove("example_tone.wav");
    return 0;
}
