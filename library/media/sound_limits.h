// The one size limit every sound decoder shares: what a single DirectSound buffer can hold.
// Platform-free, so the WAV walk and the Ogg decoder apply it natively as well.
#pragma once

#include <cstdint>

// DirectSound's largest buffer (its DSBSIZE_MAX). Every sound but MP3 lives in one buffer, so a
// decoder never produces more sample bytes than this, whatever sizes a file declares.
constexpr uint32_t kLargestSoundBufferBytes = 0x0FFFFFFF;
