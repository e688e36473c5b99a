// MP3 sounds through DirectShow. Control interfaces are queried just before each call and released
// right after it, so the graph is the only object a sound keeps; the last duration and position
// any stream measured are kept in the sound system for LastStreamDuration and LastStreamPosition.
#include "media/mp3_sound.h"

#include <cstdio>

#include "ardelix/sound.h"
#include "media/id3_tag.h"
#include "media/sound_system.h"
#include "media/sound_volume.h"

namespace {

// False for a file whose leading ID3v2 tag claims more bytes than the file holds: there are no
// frames to play, and the platform's player fails inside its own threads on such a tag.
bool TagFitsFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return true;  // what cannot be opened is left to the player to refuse
    uint8_t head[kId3HeaderBytes];
    const size_t got = std::fread(head, 1, sizeof head, file);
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

}  // namespace

template <typename Control, typename Call>
HRESULT StreamSound::Request(StreamRequest request, REFIID id, Call call) {
    const StreamTransition transition = DecideStreamRequest(state, request);
    if (!transition.allowed || !graph) return HRESULT(transition.refusal);
    ComOwner<Control> control;
    HRESULT result = QueryControl(graph.Get(), id, &control);
    if (FAILED(result)) return result;
    result = call(control.Get());
    if (FAILED(result)) return result;
    state = transition.next;
    return S_OK;
}

HRESULT StreamSound::Load(const EngineString& newPath) {
    graph.Reset();
    path = "";
    state = StreamNothingLoaded;
    HRESULT result = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IGraphBuilder, reinterpret_cast<void**>(graph.Receive()));
    if (FAILED(result)) return result;
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, newPath.c_str(), -1, widePath, MAX_PATH) == 0) {
        return HRESULT_FROM_WIN32(GetLastError());  // longer than a Windows path can be
    }
    if (!TagFitsFile(newPath.c_str())) return VFW_E_INVALID_FILE_FORMAT;
    result = graph->RenderFile(widePath, nullptr);
    if (FAILED(result)) return result;
    path = newPath;
    state = StreamStopped;
    return S_OK;
}

HRESULT StreamSound::Play() {
    return Request<IMediaControl>(StreamRequest::Play, IID_IMediaControl,
                                  [](IMediaControl* control) { return control->Run(); });
}

HRESULT StreamSound::Pause() {
    return Request<IMediaControl>(StreamRequest::Pause, IID_IMediaControl,
                                  [](IMediaControl* control) { return control->Pause(); });
}

HRESULT StreamSound::Stop() {
    return Request<IMediaControl>(StreamRequest::Stop, IID_IMediaControl,
                                  [](IMediaControl* control) { return control->Stop(); });
}

HRESULT StreamSound::Rewind() {
    const StreamTransition transition = DecideStreamRequest(state, StreamRequest::Rewind);
    if (!transition.allowed) return HRESULT(transition.refusal);
    Stop();  // refused in the stopped state, where only the seek is needed
    return Request<IMediaPosition>(
        StreamRequest::Rewind, IID_IMediaPosition,
        [](IMediaPosition* position) { return position->put_CurrentPosition(0.0); });
}

HRESULT StreamSound::SetVolume(float loudness) {
    const long volume = VolumeForLoudness(loudness);
    return Request<IBasicAudio>(StreamRequest::SetVolume, IID_IBasicAudio,
                                [volume](IBasicAudio* audio) { return audio->put_Volume(volume); });
}

bool StreamSound::IsPlaying() {
    // A stream that never rendered has nothing to play (its graph may still exist).
    if (!graph || state == StreamNothingLoaded || state == StreamPaused) return false;
    ComOwner<IMediaSeeking> seeking;
    if (FAILED(QueryControl(graph.Get(), IID_IMediaSeeking, &seeking))) return true;
    LONGLONG duration = 0;
    LONGLONG position = 0;
    if (FAILED(seeking->GetDuration(&duration)) || FAILED(seeking->GetCurrentPosition(&position))) {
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
