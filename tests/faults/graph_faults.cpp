// The DirectShow method-table wrappers: the filter graph's file rendering and the library's
// queries for its control interfaces, and the calls it makes through those (run, pause, stop,
// seek, volume, duration and position), each failing on schedule as the Direct3D ones of
// com_faults.cpp do. A control interface's table is wrapped when the first query for it succeeds;
// the graphs themselves are tracked until their last Release.
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <dshow.h>

#include "faults/com_faults.h"
#include "faults/com_table.h"

namespace {

struct Originals {
    decltype(IGraphBuilderVtbl::QueryInterface) queryInterface = nullptr;
    decltype(IGraphBuilderVtbl::Release) release = nullptr;
    decltype(IGraphBuilderVtbl::RenderFile) renderFile = nullptr;
    decltype(IMediaControlVtbl::Run) run = nullptr;
    decltype(IMediaControlVtbl::Pause) pause = nullptr;
    decltype(IMediaControlVtbl::Stop) stop = nullptr;
    decltype(IMediaPositionVtbl::put_CurrentPosition) putCurrentPosition = nullptr;
    decltype(IBasicAudioVtbl::put_Volume) putVolume = nullptr;
    decltype(IMediaSeekingVtbl::GetDuration) getDuration = nullptr;
    decltype(IMediaSeekingVtbl::GetCurrentPosition) getCurrentPosition = nullptr;
};

Originals original;

// The platform's filter graph calls its own control interfaces too (it stops itself as it is
// released): only the program's calls count.
#define ARDELIX_FAIL_ON_SCHEDULE(name)                                                 \
    const HRESULT injected =                                                           \
        CalledFromProgram(__builtin_return_address(0)) ? ScheduledResult(name) : S_OK; \
    if (FAILED(injected)) return injected

HRESULT STDMETHODCALLTYPE Run(IMediaControl* self) {
    ARDELIX_FAIL_ON_SCHEDULE("IMediaControl::Run");
    return original.run(self);
}

HRESULT STDMETHODCALLTYPE Pause(IMediaControl* self) {
    ARDELIX_FAIL_ON_SCHEDULE("IMediaControl::Pause");
    return original.pause(self);
}

HRESULT STDMETHODCALLTYPE Stop(IMediaControl* self) {
    ARDELIX_FAIL_ON_SCHEDULE("IMediaControl::Stop");
    return original.stop(self);
}

HRESULT STDMETHODCALLTYPE PutCurrentPosition(IMediaPosition* self, REFTIME time) {
    ARDELIX_FAIL_ON_SCHEDULE("IMediaPosition::put_CurrentPosition");
    return original.putCurrentPosition(self, time);
}

HRESULT STDMETHODCALLTYPE PutVolume(IBasicAudio* self, LONG volume) {
    ARDELIX_FAIL_ON_SCHEDULE("IBasicAudio::put_Volume");
    return original.putVolume(self, volume);
}

HRESULT STDMETHODCALLTYPE GetDuration(IMediaSeeking* self, LONGLONG* duration) {
    ARDELIX_FAIL_ON_SCHEDULE("IMediaSeeking::GetDuration");
    return original.getDuration(self, duration);
}

HRESULT STDMETHODCALLTYPE GetCurrentPosition(IMediaSeeking* self, LONGLONG* position) {
    ARDELIX_FAIL_ON_SCHEDULE("IMediaSeeking::GetCurrentPosition");
    return original.getCurrentPosition(self, position);
}

// Wraps the table of a control interface the graph handed out (any other interface is left).
void WrapControl(REFIID id, void* control) {
    if (IsEqualIID(id, IID_IMediaControl)) {
        const IMediaControlVtbl* table = static_cast<IMediaControl*>(control)->lpVtbl;
        Replace(table, &IMediaControlVtbl::Run, &Run, &original.run);
        Replace(table, &IMediaControlVtbl::Pause, &Pause, &original.pause);
        Replace(table, &IMediaControlVtbl::Stop, &Stop, &original.stop);
    } else if (IsEqualIID(id, IID_IMediaPosition)) {
        Replace(static_cast<IMediaPosition*>(control)->lpVtbl,
                &IMediaPositionVtbl::put_CurrentPosition, &PutCurrentPosition,
                &original.putCurrentPosition);
    } else if (IsEqualIID(id, IID_IBasicAudio)) {
        Replace(static_cast<IBasicAudio*>(control)->lpVtbl, &IBasicAudioVtbl::put_Volume,
                &PutVolume, &original.putVolume);
    } else if (IsEqualIID(id, IID_IMediaSeeking)) {
        const IMediaSeekingVtbl* table = static_cast<IMediaSeeking*>(control)->lpVtbl;
        Replace(table, &IMediaSeekingVtbl::GetDuration, &GetDuration, &original.getDuration);
        Replace(table, &IMediaSeekingVtbl::GetCurrentPosition, &GetCurrentPosition,
                &original.getCurrentPosition);
    }
}

// Only the program's queries count: the platform's own filters query the graph from their own
// threads.
HRESULT STDMETHODCALLTYPE QueryInterface(IGraphBuilder* self, REFIID id, void** object) {
    if (CalledFromProgram(__builtin_return_address(0))) {
        const HRESULT injected = ScheduledResult("IGraphBuilder::QueryInterface");
        if (FAILED(injected)) {
            *object = nullptr;
            return injected;
        }
    }
    const HRESULT result = original.queryInterface(self, id, object);
    if (SUCCEEDED(result) && *object) WrapControl(id, *object);
    return result;
}

ULONG STDMETHODCALLTYPE Release(IGraphBuilder* self) {
    const ULONG left = original.release(self);
    if (left == 0) ForgetComObject(self);
    return left;
}

HRESULT STDMETHODCALLTYPE RenderFile(IGraphBuilder* self, LPCWSTR file, LPCWSTR playList) {
    // A graph asked to render is one the library made: from here it must be released.
    TrackComObject(self, "filter graph");
    ARDELIX_FAIL_ON_SCHEDULE("IGraphBuilder::RenderFile");
    return original.renderFile(self, file, playList);
}

#undef ARDELIX_FAIL_ON_SCHEDULE

}  // namespace

void InstallGraphFaults() {
    // Kept loaded for the whole run, so the wrapped table outlives the apartment made here.
    LoadLibraryA("quartz.dll");
    const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    IGraphBuilder* graph = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGraphBuilder, reinterpret_cast<void**>(&graph))) &&
        graph) {
        using T = IGraphBuilderVtbl;
        Replace(graph->lpVtbl, &T::QueryInterface, &QueryInterface, &original.queryInterface);
        Replace(graph->lpVtbl, &T::Release, &Release, &original.release);
        Replace(graph->lpVtbl, &T::RenderFile, &RenderFile, &original.renderFile);
        IGraphBuilder_Release(graph);
    }
    if (initialised) CoUninitialize();
}

const std::vector<std::string>& GraphWrappedCalls() {
    static const std::vector<std::string> names = {"IGraphBuilder::RenderFile",
                                                   "IGraphBuilder::QueryInterface",
                                                   "IMediaControl::Run",
                                                   "IMediaControl::Pause",
                                                   "IMediaControl::Stop",
                                                   "IMediaPosition::put_CurrentPosition",
                                                   "IBasicAudio::put_Volume",
                                                   "IMediaSeeking::GetDuration",
                                                   "IMediaSeeking::GetCurrentPosition"};
    return names;
}
