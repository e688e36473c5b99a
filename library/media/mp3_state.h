// Which requests an MP3 stream accepts in which state, what a refusal returns and the state a
// success leads to. Platform-free: the DirectShow calls are made only for allowed requests.
#pragma once

#include <cstdint>

enum StreamState : int32_t {
    StreamNothingLoaded = 0,
    StreamStopped = 1,
    StreamPaused = 2,
    StreamRunning = 3,
};

enum class StreamRequest : uint8_t { Play, Pause, Rewind, Stop, SetVolume };

struct StreamTransition {
    bool allowed;
    uint32_t refusal;  // the HRESULT a refused request returns
    int32_t next;      // the state after the request succeeds
};

StreamTransition DecideStreamRequest(int32_t state, StreamRequest request);

// A stream is held only while the user has it paused.
inline bool IsStreamHeld(int32_t state) {
    return state == StreamPaused;
}
