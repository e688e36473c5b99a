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
    decltype(IGraphBuilderVtbl::RenderFile) renderFile = nullptr;
};

Originals original;

// Wraps the table of a control interface the graph handed out (any other interface is left).
void WrapControl(REFIID id, void* control) {
    if (IsEqualIID(id, IID_IMediaControl)) {
        const IMediaControlVtbl* table = static_cast<IMediaControl*>(control)->lpVtbl;
        WrapPlain<&IMediaControlVtbl::Run>(table, "IMediaControl::Run");
        WrapPlain<&IMediaControlVtbl::Pause>(table, "IMediaControl::Pause");
        WrapPlain<&IMediaControlVtbl::Stop>(table, "IMediaControl::Stop");
    } else if (IsEqualIID(id, IID_IMediaPosition)) {
        WrapPlain<&IMediaPositionVtbl::put_CurrentPosition>(
            static_cast<IMediaPosition*>(control)->lpVtbl, "IMediaPosition::put_CurrentPosition");
    } else if (IsEqualIID(id, IID_IBasicAudio)) {
        WrapPlain<&IBasicAudioVtbl::put_Volume>(static_cast<IBasicAudio*>(control)->lpVtbl,
                                                "IBasicAudio::put_Volume");
    } else if (IsEqualIID(id, IID_IMediaSeeking)) {
        const IMediaSeekingVtbl* table = static_cast<IMediaSeeking*>(control)->lpVtbl;
        WrapPlain<&IMediaSeekingVtbl::GetDuration>(table, "IMediaSeeking::GetDuration");
        WrapPlain<&IMediaSeekingVtbl::GetCurrentPosition>(table,
                                                          "IMediaSeeking::GetCurrentPosition");
    }
}

// Only the program's queries count: the platform's own filters query the graph from their own
// threads.
HRESULT STDMETHODCALLTYPE QueryInterface(IGraphBuilder* self, REFIID id, void** object) {
    const HRESULT injected =
        ScheduledForProgram(__builtin_return_address(0), "IGraphBuilder::QueryInterface");
    if (FAILED(injected)) {
        *object = nullptr;
        return injected;
    }
    const HRESULT result = original.queryInterface(self, id, object);
    if (SUCCEEDED(result) && *object) WrapControl(id, *object);
    return result;
}

HRESULT STDMETHODCALLTYPE RenderFile(IGraphBuilder* self, LPCWSTR file, LPCWSTR playList) {
    // A graph asked to render is one the library made: from here it must be released.
    TrackComObject(self, "filter graph");
    const HRESULT injected =
        ScheduledForProgram(__builtin_return_address(0), "IGraphBuilder::RenderFile");
    if (FAILED(injected)) return injected;
    return original.renderFile(self, file, playList);
}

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
        WrapRelease<&T::Release>(graph->lpVtbl);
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
