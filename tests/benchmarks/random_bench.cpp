// RandomBits throughput against the standard library's MT19937 in the same run; the reported
// ratio is the library's draws per second over the standard generator's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <random>

#include "ardelix/time.h"

namespace {

constexpr int kDrawsPerIteration = 4096;

void StdMt19937Bits(benchmark::State& state) {
    std::mt19937 generator(5489u);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < kDrawsPerIteration; ++i)
            sum += generator();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

void ArdelixRandomBits(benchmark::State& state) {
    SeedRandom(5489u);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < kDrawsPerIteration; ++i)
            sum += RandomBits();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

void ArdelixRandomInt(benchmark::State& state) {
    SeedRandom(5489u);
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < kDrawsPerIteration; ++i)
            sum += RandomInt(0, 8);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

BENCHMARK(StdMt19937Bits);
BENCHMARK(ArdelixRandomBits);
BENCHMARK(ArdelixRandomInt);

// Prints each run as usual and remembers its draws per second for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, only the mean stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
            auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end())
                itemsPerSecond[run.run_name.function_name] = rate->second.value;
        }
    }
    void PrintRatio(const char* name, const char* baseline) const {
        auto a = itemsPerSecond.find(name);
        auto b = itemsPerSecond.find(baseline);
        if (a == itemsPerSecond.end() || b == itemsPerSecond.end() || b->second <= 0) return;
        std::printf("%s / %s draws per second: %.2f\n", name, baseline, a->second / b->second);
    }

private:
    std::map<std::string, double> itemsPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("ArdelixRandomBits", "StdMt19937Bits");
    reporter.PrintRatio("ArdelixRandomInt", "StdMt19937Bits");
    benchmark::Shutdown();
    return 0;
}
