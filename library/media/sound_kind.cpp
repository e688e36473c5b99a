// The kind choice by path. The whole path is searched rather than its extension, which is how
// programs already name their files ("music.ogg.wav" is a WAV sound); case matters on purpose.
#include "media/sound_kind.h"

#include <cstring>

SoundKind ChooseSoundKind(const char* path) {
    if (path == nullptr) return SoundKind::Wave;
    if (std::strstr(path, ".wav")) return SoundKind::Wave;
    if (std::strstr(path, ".ogg")) return SoundKind::Ogg;
    if (std::strstr(path, ".mp3")) return SoundKind::Stream;
    return SoundKind::Wave;
}
