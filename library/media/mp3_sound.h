// MP3 sounds: a DirectShow filter graph rendered for the file, which it reads while playing. The
// requests each state accepts are decided in mp3_state.cpp.
#pragma once

// Before dshow.h, whose strsafe.h renames the wide printf functions the string header uses.
#include <string>

#include <windows.h>
#include <dshow.h>

#include "media/mp3_state.h"
#include "media/sound_record.h"

class StreamSound : public Sound {
public:
    HRESULT Load(const EngineString& path) override;
    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT Rewind() override;
    HRESULT Stop() override;
    HRESULT SetVolume(float loudness) override;
    HRESULT SetFrequency(int32_t) override { return S_OK; }
    HRESULT SetPan(float) override { return S_OK; }
    bool IsPlaying() override;
    bool IsHeld() const override { return IsStreamHeld(state); }

    IGraphBuilder* Graph() const { return graph.Get(); }
    int32_t State() const { return state; }

private:
    // Asks the graph for a control interface and runs one request through it (callName in the
    // trace), moving to the request's next state only when the call succeeds.
    template <typename Control, typename Call>
    HRESULT Request(StreamRequest request, REFIID id, const char* callName, Call call);
    // Traces a failed graph call as made by function; returns result.
    HRESULT Traced(HRESULT result, const char* call, const char* function) const;

    ComOwner<IGraphBuilder> graph;
    int32_t state = StreamNothingLoaded;
};
