// LZ block codec throughput on a mixed corpus gathered at run time (C headers as text, system
// programs, generated 32-bit pictures), cut into file-sized blocks as pack entries are. Baselines
// in the same run: the plain reference coder of the tests, zlib level 1 and LZ4. All figures are
// bytes of uncompressed data per second; "ratio" is compressed size / original size.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ardelix/packs.h"
#include "support/lz_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Upper limit of every block, and therefore also the output capacity the decompression benchmarks
// allocate. Raising it enlarges those buffers with it.
constexpr size_t kBlockSize = 256 * 1024;        // a large pack entry
// Equal budgets stop one kind from dominating the totals. A full part gives 2 MiB / 256 KiB = 8
// blocks.
constexpr size_t kPartBudget = 2 * 1024 * 1024;  // per kind of data

// Appends until *out holds budget bytes in total, counting what earlier files put there. A file
// that cannot be opened adds nothing, and neither does a folder, since reading it as a file fails.
void AppendFile(const std::string& path, Bytes* out, size_t budget) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return;
    uint8_t buffer[65536];
    size_t got;
    // Testing the size first also guarantees that budget - out->size() below cannot wrap. The last
    // chunk is cut to fit exactly.
    while (out->size() < budget && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        out->insert(out->end(), buffer, buffer + std::min(got, budget - out->size()));
    }
    std::fclose(f);
}

// Regular files of a folder in name order until budget bytes are gathered.
Bytes GatherFolder(const std::string& folder, const std::string& suffix, size_t budget) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The length test must come first, or the subtraction would wrap for short names. An
            // empty suffix matches every name, and the dot test drops hidden entries as well as
            // "." and "..".
            if (name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                name[0] != '.') {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    // With a budget that cuts the list short, the order decides which files get in, and readdir
    // promises none.
    std::sort(names.begin(), names.end());
    Bytes out;
    for (const std::string& name : names) {
        if (out.size() >= budget) break;
        AppendFile(folder + "/" + name, &out, budget);
    }
    return out;
}

// 32-bit pictures like a game's sprites and panels: gradients, flat areas, outlines and grain.
Bytes GeneratePictures(size_t budget) {
    Bytes out;
    // A fixed seed makes the pictures identical in every run, so their ratios can be compared.
    uint32_t noise = 12345;
    for (int picture = 0; out.size() < budget; ++picture) {
        const int w = 256, h = 256;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Stepped for every pixel, even where no grain is drawn. The unsigned arithmetic
                // wraps by definition.
                noise = noise * 1664525u + 1013904223u;
                const int dx = x - 128, dy = y - 128;
                // A disc around the centre whose radius changes per picture: 60 for picture 0, 67
                // for picture 1, 109 for picture 7, then 66 for picture 8.
                const bool inside =
                    dx * dx + dy * dy < (60 + picture * 7 % 50) * (60 + picture * 7 % 50);
                uint8_t r = uint8_t(inside ? 200 : x), g = uint8_t(inside ? 40 + (y >> 3) : y),
                        b = uint8_t(picture * 30);
                // Odd pictures only, and only the low three bits of red: 200 becomes 200 to 207.
                // Even pictures keep a flat red inside the disc.
                if ((picture & 1) && inside)
                    r = uint8_t(r ^ ((noise >> 24) & 7));  // a little grain
                // Four bytes per pixel make each picture 256 KiB, exactly one block, so the full
                // budget holds eight pictures.
                out.push_back(b);
                out.push_back(g);
                out.push_back(r);
                out.push_back(inside ? 255 : 0);
            }
        }
    }
    // The loop stops at the end of a whole picture, so a budget that is no multiple of 256 KiB
    // needs the excess cut off.
    out.resize(budget);
    return out;
}

constexpr int kParts = 3;
// Indexed by the part number, so the order must match the parts array in GetCorpus.
const char* const kPartNames[kParts] = {"text", "programs", "pictures"};

// The blocks every coder works on. partOfBlock runs parallel to blocks and names the kind each
// came from, and totalBytes is the uncompressed sum all rates are based on.
struct Corpus {
    std::vector<Bytes> blocks;
    std::vector<int> partOfBlock;
    size_t totalBytes = 0;
};

// Gathered on first use and kept for the whole process, so every benchmark and the check in main
// see the same blocks.
const Corpus& GetCorpus() {
    static const Corpus corpus = [] {
        Corpus c;
        const Bytes parts[kParts] = {GatherFolder("/usr/include", ".h", kPartBudget),
                                     GatherFolder("/usr/bin", "", kPartBudget),
                                     GeneratePictures(kPartBudget)};
        for (int k = 0; k < kParts; ++k) {
            const Bytes& part = parts[k];
            // Each part is cut separately, so no block mixes two kinds. Only the last block of a
            // part can be shorter: 600,000 bytes give 262,144, 262,144 and 75,712.
            for (size_t at = 0; at < part.size(); at += kBlockSize) {
                c.blocks.emplace_back(part.begin() + long(at),
                                      part.begin() + long(std::min(part.size(), at + kBlockSize)));
                c.partOfBlock.push_back(k);
                c.totalBytes += c.blocks.back().size();
            }
        }
        return c;
    }();
    return corpus;
}

// Prepares the input of the decompression benchmarks outside their timed loops, and supplies main
// with the blocks it checks. Results are in the order of the corpus blocks.
std::vector<Bytes> CompressAll() {
    std::vector<Bytes> out;
    Bytes work(BlockCodecWorkSize);
    for (const Bytes& block : GetCorpus().blocks) {
        // Room for a block that grows instead of shrinking; the resize below trims it to the
        // length actually written.
        Bytes compressed(block.size() + BlockCodecMaxExpansion);
        uint32_t length = 0;
        CompressBlock(work.data(), block.data(), uint32_t(block.size()), compressed.data(),
                      &length);
        compressed.resize(length);
        out.push_back(std::move(compressed));
    }
    return out;
}

// compressedBytes must be the size of one pass over the corpus, not the sum of all iterations.
// With 6,000,000 original bytes and 2,400,000 compressed, the ratio is 0.4. Rates use the
// uncompressed size in both directions.
void Finish(benchmark::State& state, size_t compressedBytes) {
    const Corpus& corpus = GetCorpus();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.totalBytes));
    state.counters["ratio"] = double(compressedBytes) / double(corpus.totalBytes);
    state.counters["corpus_MB"] = double(corpus.totalBytes) / 1e6;
}

void BM_LzCompress(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    Bytes work(BlockCodecWorkSize);
    // One buffer serves every block, so no allocation falls inside the timed loop.
    Bytes out(kBlockSize + BlockCodecMaxExpansion);
    size_t compressed = 0;
    for (auto _ : state) {
        // Restarting at zero each iteration leaves the total of a single pass, which is what
        // Finish expects.
        compressed = 0;
        for (const Bytes& block : corpus.blocks) {
            uint32_t length = 0;
            CompressBlock(work.data(), block.data(), uint32_t(block.size()), out.data(), &length);
            compressed += length;
        }
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, compressed);
}

void BM_LzDecompress(benchmark::State& state) {
    // Compression happens before the loop, so only decoding is timed.
    const std::vector<Bytes> compressed = CompressAll();
    Bytes work(BlockCodecWorkSize);
    Bytes out(kBlockSize);
    size_t total = 0;
    for (const Bytes& b : compressed)
        total += b.size();
    for (auto _ : state) {
        for (const Bytes& block : compressed) {
            uint32_t length = 0;
            if (!DecompressBlock(work.data(), block.data(), uint32_t(block.size()), out.data(),
                                 uint32_t(out.size()), &length)) {
                state.SkipWithError("block did not decode");
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, total);
}

// Unlike BM_LzCompress, the timing includes creating and freeing each result the reference coder
// returns.
void BM_ReferenceCompress(benchmark::State& state) {
    size_t compressed = 0;
    for (auto _ : state) {
        compressed = 0;
        for (const Bytes& block : GetCorpus().blocks)
            compressed += lzreference::Compress(block).size();
    }
    Finish(state, compressed);
}

void BM_ReferenceDecompress(benchmark::State& state) {
    // Takes the library's compressed blocks, so both decoders read the same streams.
    const std::vector<Bytes> compressed = CompressAll();
    size_t total = 0;
    for (const Bytes& b : compressed)
        total += b.size();
    for (auto _ : state) {
        for (const Bytes& block : compressed)
            benchmark::DoNotOptimize(lzreference::Decompress(block).data());
    }
    Finish(state, total);
}

void BM_Zlib1Compress(benchmark::State& state) {
    // Worst-case size for the largest block; shorter blocks fit too.
    Bytes out(compressBound(kBlockSize));
    size_t compressed = 0;
    for (auto _ : state) {
        compressed = 0;
        for (const Bytes& block : GetCorpus().blocks) {
            // length goes in as the buffer's capacity and comes back as the compressed size, so it
            // has to be set again for every block.
            uLongf length = uLongf(out.size());
            compress2(out.data(), &length, block.data(), uLong(block.size()), 1);
            compressed += length;
        }
    }
    Finish(state, compressed);
}

// Compresses at level 1 before timing, as the compression benchmark does, and keeps each result at
// its exact length.
void BM_Zlib1Decompress(benchmark::State& state) {
    std::vector<Bytes> compressed;
    size_t total = 0;
    for (const Bytes& block : GetCorpus().blocks) {
        Bytes out(compressBound(uLong(block.size())));
        uLongf length = uLongf(out.size());
        compress2(out.data(), &length, block.data(), uLong(block.size()), 1);
        out.resize(length);
        total += length;
        compressed.push_back(std::move(out));
    }
    Bytes out(kBlockSize);
    for (auto _ : state) {
        for (const Bytes& block : compressed) {
            // Capacity on entry, decoded size on return; reusing the returned value would shrink
            // the space offered to the next block.
            uLongf length = uLongf(out.size());
            uncompress(out.data(), &length, block.data(), uLong(block.size()));
        }
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, total);
}

void BM_Lz4Compress(benchmark::State& state) {
    // Written as size_t(...), this line would be parsed as a function declaration, not a buffer,
    // hence the static_cast.
    Bytes out(static_cast<size_t>(LZ4_compressBound(int(kBlockSize))));
    size_t compressed = 0;
    for (auto _ : state) {
        compressed = 0;
        for (const Bytes& block : GetCorpus().blocks) {
            // LZ4 returns the number of bytes written, so the sum needs no separate length
            // variable.
            compressed += size_t(LZ4_compress_default(reinterpret_cast<const char*>(block.data()),
                                                      reinterpret_cast<char*>(out.data()),
                                                      int(block.size()), int(out.size())));
        }
    }
    Finish(state, compressed);
}

void BM_Lz4Decompress(benchmark::State& state) {
    std::vector<Bytes> compressed;
    size_t total = 0;
    for (const Bytes& block : GetCorpus().blocks) {
        Bytes out(size_t(LZ4_compressBound(int(block.size()))));
        const int length = LZ4_compress_default(reinterpret_cast<const char*>(block.data()),
                                                reinterpret_cast<char*>(out.data()),
                                                int(block.size()), int(out.size()));
        // Trimmed because the decoder is given block.size() as the exact compressed length;
        // trailing unused bytes would be read as data.
        out.resize(size_t(length));
        total += out.size();
        compressed.push_back(std::move(out));
    }
    Bytes out(kBlockSize);
    for (auto _ : state) {
        for (const Bytes& block : compressed) {
            LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()),
                                reinterpret_cast<char*>(out.data()), int(block.size()),
                                int(out.size()));
        }
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, total);
}

// The library's coder and the plain one in turns, block by block: on a shared machine the separate
// benchmarks above run seconds apart and the plain coder's figure alone moves by 10-20 % between
// them, while a neighbour's burst rarely hits every turn of the same block. Each block's time is
// taken as the best of all iterations (what the code costs without interference) and as their
// median (what a typical turn costs, the plain coder's allocations included); the counters are the
// plain coder's time over the library's, "_x" from the best times, "_x_median" from the medians.
void BM_LzVsPlainInTurns(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // kKinds comes last, so it equals the number of kinds and sizes the arrays below.
    enum Kind { kOursCompress, kPlainCompress, kOursDecompress, kPlainDecompress, kKinds };
    const Corpus& corpus = GetCorpus();
    const std::vector<Bytes> compressed = CompressAll();
    const size_t blocks = corpus.blocks.size();
    std::vector<std::vector<double>> seconds[kKinds];  // per kind, per block, per turn
    for (auto& kind : seconds)
        kind.resize(blocks);
    Bytes work(BlockCodecWorkSize);
    // Shared by compression and decompression, so it has the larger size that compression needs.
    Bytes out(kBlockSize + BlockCodecMaxExpansion);
    // Runs one piece of work and files its time under kind and block. The clock is read before
    // push_back is entered, so growth of the vector is not counted in that turn.
    auto timed = [&](Kind kind, size_t block, auto&& run) {
        const Clock::time_point start = Clock::now();
        run();
        seconds[kind][block].push_back(std::chrono::duration<double>(Clock::now() - start).count());
    };
    for (auto _ : state) {
        for (size_t i = 0; i < blocks; ++i) {
            const Bytes& block = corpus.blocks[i];
            // The four kinds follow one another on the same block before the next block starts,
            // which keeps the measurements being compared close together in time.
            timed(kOursCompress, i, [&] {
                uint32_t length = 0;
                CompressBlock(work.data(), block.data(), uint32_t(block.size()), out.data(),
                              &length);
                benchmark::DoNotOptimize(length);
            });
            timed(kPlainCompress, i,
                  [&] { benchmark::DoNotOptimize(lzreference::Compress(block).data()); });
            // Decodes the block prepared by CompressAll, not the one just written to out, so it
            // can overwrite that buffer.
            timed(kOursDecompress, i, [&] {
                uint32_t length = 0;
                if (!DecompressBlock(work.data(), compressed[i].data(),
                                     uint32_t(compressed[i].size()), out.data(),
                                     uint32_t(out.size()), &length)) {
                    state.SkipWithError("block did not decode");
                }
                benchmark::DoNotOptimize(out.data());
            });
            timed(kPlainDecompress, i,
                  [&] { benchmark::DoNotOptimize(lzreference::Decompress(compressed[i]).data()); });
        }
    }
    double best[kKinds] = {};
    double median[kKinds] = {};
    double partBest[kParts][kKinds] = {};
    for (int k = 0; k < kKinds; ++k) {
        for (size_t i = 0; i < blocks; ++i) {
            std::vector<double>& turns = seconds[k][i];
            // After sorting, the front is the fastest turn and the middle element the median. With
            // 20 turns that is index 10, the upper of the two middle values.
            std::sort(turns.begin(), turns.end());
            best[k] += turns.front();
            median[k] += turns[turns.size() / 2];
            // The best times are summed over blocks, so the total may combine turns from different
            // iterations.
            partBest[corpus.partOfBlock[i]][k] += turns.front();
        }
    }
    // Per kind of data, since each kind favours different paths of the coder.
    for (int part = 0; part < kParts; ++part) {
        const std::string name = kPartNames[part];
        // Time of the plain coder over ours, so above 1 means the library is faster: 30 ms against
        // 10 ms gives 3.
        state.counters[name + "_compress_x"] =
            partBest[part][kPlainCompress] / partBest[part][kOursCompress];
        state.counters[name + "_decompress_x"] =
            partBest[part][kPlainDecompress] / partBest[part][kOursDecompress];
    }
    // Uncompressed megabytes of one pass, matching the sums above, which hold one time per block.
    // 6 MB in 0.02 s reads as 300 MB/s.
    const double megabytes = double(corpus.totalBytes) / 1e6;
    state.counters["compress_x"] = best[kPlainCompress] / best[kOursCompress];
    state.counters["decompress_x"] = best[kPlainDecompress] / best[kOursDecompress];
    state.counters["compress_x_median"] = median[kPlainCompress] / median[kOursCompress];
    state.counters["decompress_x_median"] = median[kPlainDecompress] / median[kOursDecompress];
    state.counters["compress_MBps"] = megabytes / best[kOursCompress];
    state.counters["plain_compress_MBps"] = megabytes / best[kPlainCompress];
    state.counters["decompress_MBps"] = megabytes / best[kOursDecompress];
    state.counters["plain_decompress_MBps"] = megabytes / best[kPlainDecompress];
    state.counters["decompress_median_MBps"] = megabytes / median[kOursDecompress];
    state.counters["plain_decompress_median_MBps"] = megabytes / median[kPlainDecompress];
}

}  // namespace

BENCHMARK(BM_LzCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib1Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib1Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Decompress)->Unit(benchmark::kMillisecond);
// The fixed count gives each block exactly 20 turns for its best and median, where the library
// would otherwise choose the number itself.
BENCHMARK(BM_LzVsPlainInTurns)->Unit(benchmark::kMillisecond)->Iterations(20);

// The check runs before any options are read, so it applies whichever benchmarks are selected, and
// a mismatch ends the program with status 1 before anything is timed. It also builds the corpus in
// advance.
int main(int argc, char** argv) {
    // The library's blocks must equal the reference coder's for the comparison to mean anything.
    const std::vector<Bytes> ours = CompressAll();
    for (size_t i = 0; i < ours.size(); ++i) {
        if (ours[i] != lzreference::Compress(GetCorpus().blocks[i])) {
            std::fprintf(stderr, "lz_codec_bench: block %zu differs from the reference coder\n", i);
            return 1;
        }
    }
    // Initialize takes the options it knows out of argv, so whatever remains is unrecognised and
    // stops the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
