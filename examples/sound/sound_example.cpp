// A looping tone steered by the mouse: the pointer's height sets the loudness (top is full), its
// horizontal place the pan, and the left button pauses and continues. The tone is written as a
// WAV file into the working folder first, so the example needs no assets. Escape or closing the
// window quits. Without a sound device the tone cannot play and the bar says so.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ardelix.h"
#include "example_frame.h"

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
    // The sound file is made before the display mode, with the rest of the program's own set-up.
    if (!WriteTone("example_tone.wav")) return 1;
    InitDisplay2D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix sound");
    const int32_t tone = OpenSoundFile("example_tone.wav");
    MarkSoundLooping(tone);
    const int32_t channel = StartSound(tone);
    bool paused = false;
    while (BeginExampleFrame()) {
        const float loudness = 1.0f - float(GetMouseY()) / kHeight;
        const float pan = 1.0f - 2.0f * float(GetMouseX()) / kWidth;  // +1 is full left
        SetChannelVolume(channel, loudness);
        SetChannelPan(channel, pan);
        if (MouseClicked(1)) {
            paused = !paused;
            paused ? SuspendChannel(channel) : ContinueChannel(channel);
        }
        ClearScreen();
        const bool playing = IsChannelActive(channel);
        SetDrawColorARGB(playing ? 0xFF40C040 : 0xFF804040);
        DrawRectangle(0, GetMouseY(), kWidth, kHeight - GetMouseY(), 1);
        // The tone's wave, drawn as loud and as far to the side as it plays.
        SetDrawColorARGB(0xFFFFFFFF);
        const int centre = kWidth / 2 - static_cast<int>(pan * kWidth / 4);
        for (int x = 0; x < kWidth; x += 2) {
            const double phase = x * 0.08 + example::Seconds() * 6.0;
            const int y = kHeight / 2 + static_cast<int>(std::sin(phase) * 60.0 * loudness *
                                                         std::exp(-std::abs(x - centre) / 150.0));
            DrawRectangle(x, y, 2, 2, 1);
        }
        DrawTextAt(8, 8,
                   tone == 0 ? EngineString("no sound device: the tone cannot play")
                   : paused  ? EngineString("paused (left button continues)")
                             : EngineString("volume ") + IntToString(int32_t(loudness * 100)) +
                                  "%  pan " + IntToString(int32_t(pan * 100)),
                   0, 0);
        EndExampleFrame();
    }
    ReleaseSound(tone);
    std::remove("example_tone.wav");
    return 0;
}
