// The loudness table and the clamping of volume and pan arguments. The table is written out rather
// than computed at start-up so its values do not depend on a C runtime's log10.
#include "media/sound_volume.h"

const int32_t kVolumeTable[kVolumeTableSize] = {
    -10000, -1806, -1505, -1329, -1204, -1107, -1028, -961, -903, -852, -806, -765, -727,
    -692,   -660,  -630,  -602,  -576,  -551,  -527,  -505, -484, -464, -444, -426, -408,
    -391,   -375,  -359,  -344,  -329,  -315,  -301,  -288, -275, -262, -250, -238, -226,
    -215,   -204,  -193,  -183,  -173,  -163,  -153,  -143, -134, -125, -116, -107, -99,
    -90,    -82,   -74,   -66,   -58,   -50,   -43,   -35,  -28,  -21,  -14,  -7,   0};

int32_t VolumeForLoudness(float loudness) {
    if (!(loudness > 0.0f)) return kVolumeTable[0];  // also NaN
    if (loudness > 1.0f) loudness = 1.0f;
    return kVolumeTable[static_cast<int32_t>(loudness * float(kVolumeSteps))];
}

int32_t PanForPosition(float position) {
    if (position != position) return 0;
    if (position < -1.0f) position = -1.0f;
    if (position > 1.0f) position = 1.0f;
    return static_cast<int32_t>(position * -10000.0f);
}
