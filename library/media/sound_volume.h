// How the library's 0..1 loudness and -1..1 pan become DirectSound's hundredths of a decibel.
// Platform-free so the table and the rounding of out-of-range arguments are tested natively; the
// MP3 kind sends the same values to DirectShow.
#pragma once

#include <cstdint>

// Loudness steps between silence and full volume, one table entry each: at the loud end they are
// under a tenth of a decibel apart, finer than a listener tells apart.
constexpr int32_t kVolumeSteps = 64;
constexpr int32_t kVolumeTableSize = kVolumeSteps + 1;

// Entry 0 is silence (-10000); entry i is 1000 * log10(i / 64) rounded to the nearest integer.
extern const int32_t kVolumeTable[kVolumeTableSize];

// The table entry for a loudness: clamped to [0, 1], times 64, truncated toward zero. NaN is
// taken as silence.
int32_t VolumeForLoudness(float loudness);
// DirectSound pan for a position: clamped to [-1, 1], times -10000, truncated toward zero, so +1
// is full left. NaN is taken as the centre.
int32_t PanForPosition(float position);
