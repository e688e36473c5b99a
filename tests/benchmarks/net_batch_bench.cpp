// Reading and writing a typical state batch (a text, 60 vectors, 4 blocks and 1 KB of data)
// against copying the same bytes with memcpy in the same run; the ratios printed at the end are
// bytes per second of each over the copy's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "net/net_batch.h"

namespace {

// Builds the same batch on every call. The copy and read benchmarks call it once before their
// loops, so its cost stays out of their times; WriteBatch calls it inside the loop, where building
// it is the work being timed.
NetBatchWriter StateBatch() {
    NetBatchWriter w;
    // Both sources are static, so filling them is not charged to every pass of WriteBatch. The
    // block's first byte is 1 and the rest are zero.
    static const uint8_t block[kNetBlockSize] = {1};
    static const std::vector<uint8_t> data(1024, 7);
    w.AppendText("player state");
    for (int i = 0; i < 60; ++i)
        w.AppendVector(float(i), 1.0f, 2.0f);
    for (int i = 0; i < 4; ++i)
        w.AppendBlock(block);
    w.AppendData(data.data(), uint32_t(data.size()));
    return w;
}

// Uses something from every payload, so the read has a result that depends on the decoded values.
struct Summer : NetBatchVisitor {
    float sum = 0;
    void OnPing() override {}
    void OnText(const char*, uint32_t length) override { sum += float(length); }
    void OnVector(float x, float y, float z) override { sum += x + y + z; }
    void OnBlock(const uint8_t* block) override { sum += block[0]; }
    // Needs a length of at least 1, since it reads the last byte; StateBatch gives 1024.
    void OnData(const uint8_t* data, uint32_t length) override { sum += data[length - 1]; }
};

void CopyBatchBaseline(benchmark::State& state) {
    const std::vector<uint8_t> bytes = StateBatch().Bytes();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        // These two calls make the copied bytes count as used. Without them the compiler could
        // drop the memcpy, and the baseline would measure an empty loop.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    // This total gives the run its bytes_per_second counter, which RatioReporter looks up by that
    // name.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void ReadBatch(benchmark::State& state) {
    const std::vector<uint8_t> bytes = StateBatch().Bytes();
    for (auto _ : state) {
        // A new visitor per pass keeps the sum starting at 0.
        Summer summer;
        benchmark::DoNotOptimize(ReadNetBatch(bytes.data(), bytes.size(), summer));
        benchmark::DoNotOptimize(summer.sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void WriteBatch(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state) {
        NetBatchWriter w = StateBatch();
        // Every batch has the same size, so the last one measured can stand for all iterations in
        // the total below.
        size = w.Bytes().size();
        benchmark::DoNotOptimize(w.Bytes().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

BENCHMARK(CopyBatchBaseline);
BENCHMARK(ReadBatch);
BENCHMARK(WriteBatch);

// Prints each run as usual and remembers its bytes per second for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, aggregates such as the median and standard deviation arrive as
            // runs too; of these, the mean alone may set the stored rate.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
            auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end())
                bytesPerSecond[run.run_name.function_name] = rate->second.value;
        }
    }
    void PrintRatio(const char* name, const char* baseline) const {
        auto a = bytesPerSecond.find(name);
        auto b = bytesPerSecond.find(baseline);
        // A benchmark left out by a command-line filter has no entry, so its ratio is skipped; the
        // last check avoids dividing by zero.
        if (a == bytesPerSecond.end() || b == bytesPerSecond.end() || b->second <= 0) return;
        std::printf("%s / %s bytes per second: %.3f\n", name, baseline, a->second / b->second);
    }

private:
    std::map<std::string, double> bytesPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Must come before the ratios, because running the benchmarks is what fills the reporter's
    // map.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("ReadBatch", "CopyBatchBaseline");
    reporter.PrintRatio("WriteBatch", "CopyBatchBaseline");
    benchmark::Shutdown();
    return 0;
}
