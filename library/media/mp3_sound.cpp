// MP3 sounds through DirectShow. Control interfaces are queried just before each call and released
// right after it, so the graph is the only object a sound keeps; the last duration and position
// any stream measured are kept in the sound system for LastStreamDuration and LastStreamPosition.
#include "media/mp3_sound.h"

#include <cstdio>

#include "ardelix/sound.h"
#include "core/failure_trace.h"
#include "core/file_errors.h"
#include "media/id3_tag.h"
#include "media/sound_system.h"
#include "media/sound_volume.h"

namespace {

constexpr const char* kLoadFunction = "OpenSoundFile";

// False for a file whose leading ID3v2 tag claims more bytes than the file holds: there are no
// frames to play, and the platform's player fails inside its own threads on such a tag.
bool TagFitsFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return true;  // what cannot be opened is left to the player to refuse (traced)
    uint8_t head[kId3HeaderBytes];
    const size_t got = std::fread(head, 1, sizeof head, file);
    if (TraceFileError(file, "fread", kLoadFunction, path)) {  // traced, then left to the player
        std::fclose(file);
        return true;
    }
    const int64_t size = _fseeki64(file, 0, SEEK_END) == 0 ? _ftelli64(file) : -1;
    std::fclose(file);
    const uint64_t tag = Id3TagLength(head, got);
    return size >= 0 && tag <= uint64_t(size);
}

// MinGW's headers give IIDs, not __uuidof, for every DirectShow interface.
template <typename Control>
HRESULT QueryControl(IGraphBuilder* graph, REFIID id, ComOwner<Control>* control) {
    return graph->QueryInterface(id, reinterpret_cast<void**>(control->Receive()));
}

// The public function each request comes from (a rewind only from the frame pump's looping pass).
const char* FunctionOf(StreamRequest request) {
    switch (request) {
        case StreamRequest::Play:
            return "StartSound";
        case StreamRequest::Pause:
            return "SuspendChannel";
        case StreamRequest::Rewind:
            return "PumpFrame";
        case StreamRequest::Stop:
            return "HaltChannel";
        case StreamRequest::SetVolume:
            return "SetSoundVolume";
    }
    return "StartSound";
}

}  // namespace

HRESULT StreamSound::Traced(HRESULT result, const char* call, const char* function) const {
    if (FAILED(result)) TraceFailedCall(call, result, function, path.c_str());
    return result;
}

template <typename Control, typename Call>
HRESULT StreamSound::Request(StreamRequest request, REFIID id, const char* callName, Call call) {
    const StreamTransition transition = DecideStreamRequest(state, request);
    if (!transition.allowed || !graph) return HRESULT(transition.refusal);
    const char* function = FunctionOf(request);
    ComOwner<Control> control;
    HRESULT result = Traced(QueryControl(graph.Get(), id, &control), "QueryInterface", function);
    if (FAILED(result)) return result;
    result = Traced(call(control.Get()), callName, function);
    if (FAILED(result)) return result;
    state = transition.next;
    return S_OK;
}

HRESULT StreamSound::Load(const EngineString& newPath) {
    graph.Reset();
    path = newPath;
    state = StreamNothingLoaded;
    HRESULT result =
        Traced(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(graph.Receive())),
               "CoCreateInstance(FilterGraph)", kLoadFunction);
    if (FAILED(result)) return result;
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH) == 0) {
        result = HRESULT_FROM_WIN32(GetLastError());  // longer than a Windows path can be
        return Traced(result, "MultiByteToWideChar", kLoadFunction);
    }
    if (!TagFitsFile(path.c_str())) {
        TraceFailure("ID3 tag claims more bytes than the file holds", kLoadFunction, path.c_str());
        return VFW_E_INVALID_FILE_FORMAT;
    }
    result = Traced(graph->RenderFile(widePath, nullptr), "RenderFile", kLoadFunction);
    if (FAILED(result)) return result;
    state = StreamStopped;
    return S_OK;
}

HRESULT StreamSound::Play() {
    return Request<IMediaControl>(StreamRequest::Play, IID_IMediaControl, "IMediaControl::Run",
                                  [](IMediaControl* control) { return control->Run(); });
}

HRESULT StreamSound::Pause() {
    return Request<IMediaControl>(StreamRequest::Pause, IID_IMediaControl, "IMediaControl::Pause",
                                  [](IMediaControl* control) { return control->Pause(); });
}

HRESULT StreamSound::Stop() {
    return Request<IMediaControl>(StreamRequest::Stop, IID_IMediaControl, "IMediaControl::Stop",
                                  [](IMediaControl* control) { return control->Stop(); });
}

HRESULT StreamSound::Rewind() {
    const StreamTransition transition = DecideStreamRequest(state, StreamRequest::Rewind);
    if (!transition.allowed) return HRESULT(transition.refusal);
    Stop();  // refused in the stopped state, where only the seek is needed
    return Request<IMediaPosition>(
        StreamRequest::Rewind, IID_IMediaPosition, "IMediaPosition::put_CurrentPosition",
        [](IMediaPosition* position) { return position->put_CurrentPosition(0.0); });
}

HRESULT StreamSound::SetVolume(float loudness) {
    const long volume = VolumeForLoudness(loudness);
    return Request<IBasicAudio>(StreamRequest::SetVolume, IID_IBasicAudio,
                                "IBasicAudio::put_Volume",
                                [volume](IBasicAudio* audio) { return audio->put_Volume(volume); });
}

bool StreamSound::IsPlaying() {
    // A stream that never rendered has nothing to play (its graph may still exist).
    if (!graph || state == StreamNothingLoaded || state == StreamPaused) return false;
    ComOwner<IMediaSeeking> seeking;
    if (FAILED(Traced(QueryControl(graph.Get(), IID_IMediaSeeking, &seeking), "QueryInterface",
                      "IsChannelActive")))
        return true;
    LONGLONG duration = 0;
    LONGLONG position = 0;
    if (FAILED(Traced(seeking->GetDuration(&duration), "IMediaSeeking::GetDuration",
                      "IsChannelActive")) ||
        FAILED(Traced(seeking->GetCurrentPosition(&position), "IMediaSeeking::GetCurrentPosition",
                      "IsChannelActive"))) {
        return true;  // no measure: as when the graph offers no seeking at all
    }
    SoundSystemState& system = SoundSystem();
    system.lastStreamDuration = duration;
    system.lastStreamPosition = position;
    return position < duration;
}

int64_t LastStreamDuration() {
    return SoundSystem().lastStreamDuration;
}
int64_t LastStreamPosition() {
    return SoundSystem().lastStreamPosition;
}
