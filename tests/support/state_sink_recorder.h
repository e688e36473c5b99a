// A state sink that records every call the caches make, for tests that check exactly what would
// reach the device. Optionally passes each call on to the sink it replaced.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/state_cache.h"

struct RecordedStateCall {
    char kind;           // 'r' render, 't' texture stage, 's' sampler
    std::uint32_t unit;  // stage or sampler; 0 for render states
    std::uint32_t state;
    std::uint32_t value;
    bool operator==(const RecordedStateCall& o) const {
        return kind == o.kind && unit == o.unit && state == o.state && value == o.value;
    }
};

class StateSinkRecorder {
public:
    explicit StateSinkRecorder(bool passOn = false) {
        Active() = this;
        passOn_ = passOn;
        previous_ = SetStateSink(StateSink{Render, Stage, Sampler});
    }
    ~StateSinkRecorder() {
        SetStateSink(previous_);
        Active() = nullptr;
    }
    StateSinkRecorder(const StateSinkRecorder&) = delete;
    StateSinkRecorder& operator=(const StateSinkRecorder&) = delete;

    std::vector<RecordedStateCall> calls;

    size_t Count(char kind) const {
        size_t n = 0;
        for (const RecordedStateCall& c : calls)
            n += c.kind == kind;
        return n;
    }

private:
    static StateSinkRecorder*& Active() {
        static StateSinkRecorder* active = nullptr;
        return active;
    }
    static void Render(std::uint32_t state, std::uint32_t value) {
        Active()->calls.push_back({'r', 0, state, value});
        if (Active()->passOn_ && Active()->previous_.setRenderState)
            Active()->previous_.setRenderState(state, value);
    }
    static void Stage(std::uint32_t stage, std::uint32_t state, std::uint32_t value) {
        Active()->calls.push_back({'t', stage, state, value});
        if (Active()->passOn_ && Active()->previous_.setTextureStageState)
            Active()->previous_.setTextureStageState(stage, state, value);
    }
    static void Sampler(std::uint32_t sampler, std::uint32_t state, std::uint32_t value) {
        Active()->calls.push_back({'s', sampler, state, value});
        if (Active()->passOn_ && Active()->previous_.setSamplerState)
            Active()->previous_.setSamplerState(sampler, state, value);
    }

    bool passOn_ = false;
    StateSink previous_{};
};
