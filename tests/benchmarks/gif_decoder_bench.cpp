// GIF decoding of real animated GIFs (written at run time by ffmpeg and ImageMagick, see
// make_gif_bench_set.py) into composited 32-bit frames: this library's decoder against giflib in
// the same run. giflib only decodes indexes, so its baseline adds the same compositing (colour
// lookup, transparency, placement, disposal, bottom-up rows); both outputs are checked equal
// first. Figures are decoded pixels per second; "vs_giflib" is giflib's time / ours (above 1:
// faster than giflib), measured by interleaved rounds.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/gif_decoder.h"
#include "support/file_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Built once by GetCorpus and read by both benchmarks, so the two decoders work on identical bytes
// held in memory. An empty files list means the set could not be made, and the benchmarks then
// skip.
struct Corpus {
    std::vector<Bytes> files;
    uint64_t pixels = 0;  // canvas pixels of every frame of every file
};

// The static local runs the lambda on the first call only, so generation and the pixel count stay
// outside every timed loop. A failed generation is cached too, as an empty corpus.
const Corpus& GetCorpus() {
    static const Corpus corpus = [] {
        Corpus c;
        // The process id keeps benchmark runs going on at the same time out of each other's
        // folder.
        const std::string dir = "/tmp/ardelix_gif_bench_" + std::to_string(getpid());
        const std::string make =
            "/usr/bin/python3 " ARDELIX_BENCH_SOURCE_DIR "/make_gif_bench_set.py " + dir;
        if (std::system(make.c_str()) != 0) return c;
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                if (std::strstr(e->d_name, ".gif")) names.push_back(e->d_name);
            }
            closedir(d);
        }
        // readdir gives no fixed order, so sorting makes the sequence of files repeatable.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            c.files.push_back(ReadWholeFile(dir + "/" + name));
            // The bytes are already in memory, and rmdir below only succeeds on an empty folder.
            std::remove((dir + "/" + name).c_str());
            GifDecoder gif;
            gif.LoadMemory(c.files.back().data(), c.files.back().size());
            // Widening the first factor keeps the product in 64 bits. A 100 x 50 GIF of 10 frames
            // adds 50,000 pixels.
            c.pixels += uint64_t(gif.Width()) * gif.Height() * gif.FrameCount();
        }
        rmdir(dir.c_str());
        return c;
    }();
    return corpus;
}

// ---- giflib with the same compositing --------------------------------------------------------

struct MemoryInput {
    const Bytes* data;
    size_t position;
};

// Input callback for giflib, which passes the MemoryInput back through UserData. Near the end it
// returns fewer bytes than asked for, and giflib takes a short read as an error.
int ReadMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    // position never passes the size, so the subtraction cannot wrap.
    const size_t n = std::min<size_t>(size_t(length), in->data->size() - in->position);
    std::memcpy(out, in->data->data() + in->position, n);
    in->position += n;
    return int(n);
}

// Packs an opaque pixel: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
uint32_t Argb(const GifColorType& c) {
    return 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
}

// Decodes with giflib and composites every frame as the library's decoder does.
std::vector<std::vector<uint32_t>> GiflibFrames(const Bytes& file) {
    std::vector<std::vector<uint32_t>> frames;
    MemoryInput input = {&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
    if (!gif) return frames;
    // DGifSlurp reads the whole file before any compositing, so a failure returns an empty list,
    // not the frames read so far.
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return frames;
    }
    const int W = gif->SWidth, H = gif->SHeight;
    const ColorMapObject* global = gif->SColorMap;
    std::vector<uint32_t> background, disposed;
    const std::vector<uint32_t>* canvas = nullptr;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock gcb = {};
        // NO_TRANSPARENT_COLOR is negative. Left at zero, a frame without a control block would
        // have palette index 0 treated as transparent.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        const bool hasControl = DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK;
        if (i == 0) {
            uint32_t backdrop = 0xFF000000u;
            if (global) {
                backdrop = gif->SBackGroundColor < global->ColorCount
                               ? Argb(global->Colors[gif->SBackGroundColor])
                               : 0xFF000000u;
            }
            // Filled before the alpha may be cleared below, so this canvas stays opaque while
            // background can become transparent.
            disposed.assign(size_t(W) * H, backdrop);
            // Only the first frame's transparent index decides the backdrop's alpha.
            uint8_t firstTransparent = 0;
            // Reads the raw index byte because gcb.TransparentColor is negative when the
            // transparency flag is off, whereas this comparison counts the index whatever the flag
            // says.
            for (int e = 0; e < image.ExtensionBlockCount; ++e) {
                const ExtensionBlock& b = image.ExtensionBlocks[e];
                if (b.Function == GRAPHICS_EXT_FUNC_CODE && b.ByteCount >= 4)
                    firstTransparent = b.Bytes[3];
            }
            // hasControl is needed because firstTransparent defaults to 0, which would otherwise
            // match a background index of 0. Only alpha is cleared: 0xFF203040 becomes 0x00203040.
            if (global && hasControl && firstTransparent == gif->SBackGroundColor)
                backdrop &= 0x00FFFFFFu;
            background.assign(size_t(W) * H, backdrop);
            canvas = &background;
        }
        // Drawing goes into a copy, so the canvas it starts from stays unchanged.
        std::vector<uint32_t> frame = *canvas;
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : global;
        uint32_t colours[256];
        // All 256 entries are filled, so any index byte can be looked up. Those beyond the map
        // give opaque black.
        for (int c = 0; c < 256; ++c)
            colours[c] = map && c < map->ColorCount ? Argb(map->Colors[c]) : 0xFF000000u;
        // Alpha 0 marks the pixels that the drawing loop leaves alone.
        if (map && gcb.TransparentColor >= 0) colours[gcb.TransparentColor] = 0;
        const int w = image.ImageDesc.Width, h = image.ImageDesc.Height;
        // Offsets count only when the frame is smaller than the canvas in some direction. On a 100
        // x 80 canvas a 100 x 40 frame keeps its top of 20, while a 100 x 80 frame is drawn from
        // 0, 0.
        const bool placed = w < W || h < H;
        const int left = placed ? image.ImageDesc.Left : 0, top = placed ? image.ImageDesc.Top : 0;
        for (int y = 0; y < h && top + y < H; ++y) {
            // Rows are stored bottom-up: with H = 80 and top = 20, the frame's first row lands in
            // row 59. The loop conditions clip at the right and bottom edges.
            uint32_t* out = frame.data() + size_t(H - 1 - (top + y)) * W;
            const GifByteType* in = image.RasterBits + size_t(y) * w;
            for (int x = 0; x < w && left + x < W; ++x) {
                const uint32_t argb = colours[in[x]];
                if (argb >> 24) out[left + x] = argb;
            }
        }
        frames.push_back(std::move(frame));
        const int disposal = hasControl ? gcb.DisposalMode : 0;
        if (disposal < 2) {
            canvas = &frames.back();
        } else if (disposal == 2) {
            canvas = &disposed;
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

// Returns a value drawn from every file's result, so the decoding cannot be discarded as unused. A
// new decoder per file keeps its setup in the measured time.
uint64_t DecodeAllOurs(const Corpus& corpus) {
    uint64_t check = 0;
    for (const Bytes& file : corpus.files) {
        GifDecoder gif;
        gif.LoadMemory(file.data(), file.size());
        check += uint64_t(gif.FrameCount()) + gif.FramePixels(0)[0];
    }
    return check;
}

// Counterpart of DecodeAllOurs. Each file must yield at least one frame, as the first pixel is
// read.
uint64_t DecodeAllGiflib(const Corpus& corpus) {
    uint64_t check = 0;
    for (const Bytes& file : corpus.files) {
        const auto frames = GiflibFrames(file);
        check += frames.size() + frames[0][0];
    }
    return check;
}

// giflib's time / ours over interleaved rounds, so both see the same machine load.
double RatioToGiflib(const Corpus& corpus) {
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    // Alternating the decoders and summing five rounds spreads a slow spell over both. Totals of
    // 30 ms for giflib and 10 ms for ours give 3.0.
    for (int round = 0; round < 5; ++round) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(DecodeAllOurs(corpus));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(DecodeAllGiflib(corpus));
        auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    return double(theirs.count()) / double(ours.count());
}

bool OutputsAgree(const Corpus& corpus) {
    for (const Bytes& file : corpus.files) {
        GifDecoder gif;
        gif.LoadMemory(file.data(), file.size());
        const auto frames = GiflibFrames(file);
        // Equal counts come first, so the loop below never asks for a frame that one side lacks.
        if (frames.size() != size_t(gif.FrameCount())) return false;
        const size_t pixels = size_t(gif.Width()) * gif.Height();
        for (size_t f = 0; f < frames.size(); ++f) {
            if (std::memcmp(frames[f].data(), gif.FramePixels(int32_t(f)), pixels * 4) != 0)
                return false;
        }
    }
    return true;
}

void BM_GifDecoder(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    if (corpus.files.empty()) return state.SkipWithError("no GIFs (ffmpeg, ImageMagick?)");
    // Compared before timing, since a speed ratio means little if the pixels differ.
    if (!OutputsAgree(corpus)) return state.SkipWithError("decoders disagree");
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeAllOurs(corpus));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(corpus.pixels));
    // Runs after the timed loop, so its extra rounds do not enter the reported time.
    state.counters["vs_giflib"] = RatioToGiflib(corpus);
}

void BM_GiflibBaseline(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    if (corpus.files.empty()) return state.SkipWithError("no GIFs (ffmpeg, ImageMagick?)");
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeAllGiflib(corpus));
    // Uses the same pixel count as BM_GifDecoder, which makes the two rates directly comparable.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(corpus.pixels));
}

BENCHMARK(BM_GifDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
