// The transparent queue's frame cost: n surfaces queued at random depths (a few equal ones among
// them) and read back in drawing order, against the same frame placed by scanning and inserting
// into a vector (how the queue was first written) in the same run. Items are surfaces.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "scene3d/transparent_queue.h"
#include "support/scanning_queue.h"

namespace {

std::vector<QueuedSurface> Frame(int64_t count) {
    std::mt19937 random{static_cast<uint32_t>(count)};
    std::vector<QueuedSurface> frame(static_cast<size_t>(count));
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i].surface = &frame[i];
        frame[i].viewDepth = float(random() % 4096) / 16.0f;
    }
    return frame;
}

// One frame's inserts and the read that orders them, for either queue.
template <typename Queue>
void QueueFrame(benchmark::State& state) {
    const std::vector<QueuedSurface> frame = Frame(state.range(0));
    Queue queue;
    for (auto _ : state) {
        queue.Clear();
        for (const QueuedSurface& entry : frame)
            queue.Insert(entry);
        benchmark::DoNotOptimize(queue.Entries().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK_TEMPLATE(QueueFrame, TransparentQueue)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_TEMPLATE(QueueFrame, ScanningQueue)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_MAIN();
