// Which of the three sound kinds a path opens as. Platform-free: the choice is plain text search.
#pragma once

#include <cstdint>

enum class SoundKind : uint8_t { Wave, Ogg, Stream };

// Searches the path, case-sensitively and anywhere in it, for ".wav", then ".ogg", then ".mp3";
// the first text found decides. Anything else (also a null path) opens as a WAV sound.
SoundKind ChooseSoundKind(const char* path);
