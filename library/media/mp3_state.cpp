// The MP3 stream's request table. Each refusal has its own code so a caller can tell which request
// was made in the wrong state; a new load always passes through "nothing loaded" first.
#include "media/mp3_state.h"

namespace {

// Sets of states as bits: bit n stands for state n.
constexpr uint32_t kStopped = 1u << StreamStopped, kPaused = 1u << StreamPaused,
                   kRunning = 1u << StreamRunning;

StreamTransition Decide(int32_t state, uint32_t allowedStates, uint32_t refusal, int32_t next) {
    const bool allowed = state >= 0 && state < 32 && (allowedStates >> state & 1u) != 0;
    return {allowed, refusal, next};
}

}  // namespace

StreamTransition DecideStreamRequest(int32_t state, StreamRequest request) {
    switch (request) {
        case StreamRequest::Play:
            return Decide(state, kStopped | kPaused, 0x80000000u, StreamRunning);
        case StreamRequest::Pause:
            return Decide(state, kStopped | kRunning, 0x80000001u, StreamPaused);
        case StreamRequest::Rewind:
            // The stop that a rewind starts with moves the state; the seek itself does not.
            return Decide(state, kStopped | kPaused | kRunning, 0x80000002u, state);
        case StreamRequest::Stop:
            return Decide(state, kPaused | kRunning, 0x80000003u, StreamStopped);
        case StreamRequest::SetVolume:
            return Decide(state, kStopped | kPaused | kRunning, 0x80000004u, state);
    }
    return {false, 0x80004005u, state};
}
