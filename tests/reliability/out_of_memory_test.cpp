// Memory running out at every allocation of the platform-free readers: the pack reader, the GIF
// decoder, stream strings and lines and the terrain builder each run once per allocation point
// with that one allocation failing. Nothing may escape as an exception, the result is either the
// undisturbed one or the function's failure value (with its "out of memory" trace line), what
// was kept is never wrong, the next attempt succeeds, and the sanitizer sees no leak. The LZ
// codec and the batch reader are swept too: they promise to allocate nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ardelix/packs.h"
#include "files/stream_file.h"
#include "media/gif_builder.h"
#include "media/gif_decoder.h"
#include "net/net_batch.h"
#include "packs/pack_reader.h"
#include "packs/pack_test_files.h"
#include "scene3d/terrain_grid.h"
#include "support/failing_allocator.h"
#include "support/trace_capture.h"

namespace {

bool TracedOutOfMemory(const TraceCapture& trace, const char* function) {
    return !trace.LinesWith({"out of memory", function}).empty();
}

TEST(OutOfMemory, TheLzCodecAllocatesNothing) {
    const packtest::Bytes text = packtest::Text(40000, 7);
    std::vector<uint8_t> block(text.size() + BlockCodecMaxExpansion);
    std::vector<uint8_t> back(text.size());
    alignas(4) static uint8_t work[BlockCodecWorkSize];
    uint32_t written = 0, decoded = 0;
    bool roundTrip = false;
    const uint64_t points = SweepAllocationFailures(
        [&] {
            CompressBlock(work, text.data(), uint32_t(text.size()), block.data(), &written);
            roundTrip = DecompressBlock(work, block.data(), written, back.data(),
                                        uint32_t(back.size()), &decoded);
        },
        [&](uint64_t) {});
    EXPECT_EQ(points, 0u);
    EXPECT_TRUE(roundTrip);
    EXPECT_EQ(back, text);
}

// One pack run: open, find one entry by name, load every entry, list the folders; whether each
// entry then holds exactly its bytes, nothing, or (a fault) other bytes.
struct PackRun {
    ResourcePack* pack = nullptr;
    bool threw = false;
    int32_t found = -2;
    int32_t loaded = -2;
    std::vector<uint8_t> held;   // per entry: 1 its bytes, 0 nothing
    std::vector<uint8_t> wrong;  // per entry: 1 bytes that are not the entry's
};

void RunPack(const std::string& path, const PackLayout& layout, PackRun& run) {
    try {
        run.pack = OpenPack(path.c_str());
        run.found = FindPackEntry(run.pack, "GFX\\panel.tga");
        run.loaded = LoadPackEntry(run.pack, AllEntries);
        ListPackFolders(run.pack);
        const int32_t count = GetPackEntryCount(run.pack);
        for (int32_t i = 0; i < count && size_t(i) < run.held.size(); ++i) {
            const uint8_t* data = GetPackEntryData(run.pack, i);
            const std::vector<uint8_t>& want = layout.files[size_t(i)].data;
            run.held[size_t(i)] = data != nullptr;
            run.wrong[size_t(i)] =
                data != nullptr && (size_t(GetPackEntrySize(run.pack, i)) != want.size() ||
                                    (!want.empty() && std::memcmp(data, want.data(), want.size())));
        }
    } catch (...) {
        run.threw = true;
    }
}

// Entries in the order both versions number them: root files, then folders in pre-order.
PackLayout SweepLayout() {
    PackLayout layout;
    layout.files = {
        {"readme.txt", packtest::Text(3000, 1)},    {"empty.bin", {}},
        {"GFX\\PINS.TGA", packtest::Noise(500, 2)}, {"GFX\\panel.tga", packtest::Text(4000, 3)},
        {"A\\W", packtest::Text(100, 4)},           {"A\\A\\X", packtest::Text(700, 5)},
    };
    return layout;
}

TEST(OutOfMemory, PackReaderFailsCleanlyAtEveryAllocation) {
    const PackLayout layout = SweepLayout();
    const size_t entries = layout.files.size();
    for (const int version : {103, 210}) {
        SCOPED_TRACE(version);
        const std::string path = "oom" + std::to_string(version) + ".qdf";
        packtest::WritePack(path, version, layout, PackEncoding::Lz);
        TraceCapture trace;
        PackRun run;
        run.held.assign(entries, 0);
        run.wrong.assign(entries, 0);
        const uint64_t points = SweepAllocationFailures(
            [&] { RunPack(path, layout, run); },
            [&](uint64_t k) {
                SCOPED_TRACE("allocation " + std::to_string(k));
                EXPECT_FALSE(run.threw);
                ASSERT_NE(run.pack, nullptr);
                const bool open = GetPackVersion(run.pack) == version;
                size_t held = 0;
                for (size_t i = 0; i < entries; ++i) {
                    EXPECT_FALSE(run.wrong[i]) << "entry " << i;
                    held += run.held[i];
                }
                // The empty entry holds a block of its own, so a whole load holds every entry.
                const bool whole =
                    open && run.found == 3 && run.loaded == AllEntries && held == entries;
                if (k == 0) {
                    EXPECT_TRUE(whole) << trace.Text();
                }
                if (!whole) {
                    EXPECT_TRUE(TracedOutOfMemory(trace, "Pack")) << trace.Text();
                }
                if (!open) {
                    EXPECT_EQ(GetPackOpenFailure(run.pack), "out of memory");
                }
                // The next attempt on the same pack, with memory back, loads everything.
                if (open) {
                    EXPECT_EQ(LoadPackEntry(run.pack, AllEntries), AllEntries);
                    for (int32_t i = 0; i < int32_t(entries); ++i) {
                        const std::vector<uint8_t>& want = layout.files[size_t(i)].data;
                        const uint8_t* data = GetPackEntryData(run.pack, i);
                        ASSERT_NE(data, nullptr) << "entry " << i;
                        ASSERT_EQ(size_t(GetPackEntrySize(run.pack, i)), want.size());
                        EXPECT_TRUE(want.empty() ||
                                    std::memcmp(data, want.data(), want.size()) == 0);
                    }
                }
                ClosePack(run.pack);
                run = PackRun();
                run.held.assign(entries, 0);
                run.wrong.assign(entries, 0);
                trace.Clear();
            });
        std::printf("pack reader %d: %llu allocation points\n", version,
                    static_cast<unsigned long long>(points));
        EXPECT_GT(points, 10u);
    }
}

// Three 8 x 8 frames over a four-colour table, each a different pattern.
std::vector<uint8_t> ThreeFrameGif() {
    GifBuilder gif(8, 8, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    for (uint16_t f = 0; f < 3; ++f) {
        GifImageSpec image;
        image.width = image.height = 8;
        image.minCodeSize = 2;
        image.control = true;
        image.delay = uint16_t(10 + f);
        for (uint16_t p = 0; p < 64; ++p)
            image.indexes.push_back(uint16_t((p + f) % 4));
        gif.Image(image);
    }
    return gif.Finish();
}

TEST(OutOfMemory, GifDecoderKeepsTheFramesBeforeTheFailure) {
    const std::vector<uint8_t> file = ThreeFrameGif();
    GifDecoder whole;
    ASSERT_TRUE(whole.LoadMemory(file.data(), file.size()));
    ASSERT_EQ(whole.FrameCount(), 3);
    GifDecoder gif;
    bool loaded = false, threw = false;
    const uint64_t points = SweepAllocationFailures(
        [&] {
            try {
                loaded = gif.LoadMemory(file.data(), file.size());
            } catch (...) {
                threw = true;
            }
        },
        [&](uint64_t k) {
            SCOPED_TRACE("allocation " + std::to_string(k));
            EXPECT_FALSE(threw);
            threw = false;
            EXPECT_TRUE(loaded);
            EXPECT_EQ(gif.Width(), 8);
            EXPECT_LE(gif.FrameCount(), 3);
            if (k == 0) {
                EXPECT_EQ(gif.FrameCount(), 3);
            }
            for (int32_t f = 0; f < gif.FrameCount(); ++f) {
                EXPECT_EQ(gif.FrameDelay(f), whole.FrameDelay(f));
                EXPECT_EQ(std::memcmp(gif.FramePixels(f), whole.FramePixels(f), 64 * 4), 0)
                    << "frame " << f;
            }
        });
    std::printf("GIF decoder: %llu allocation points\n", static_cast<unsigned long long>(points));
    EXPECT_GT(points, 3u);
}

struct CountingVisitor : NetBatchVisitor {
    uint32_t seen = 0;
    void OnPing() override { ++seen; }
    void OnText(const char*, uint32_t) override { ++seen; }
    void OnVector(float, float, float) override { ++seen; }
    void OnBlock(const uint8_t*) override { ++seen; }
    void OnData(const uint8_t*, uint32_t) override { ++seen; }
};

TEST(OutOfMemory, TheBatchReaderAllocatesNothing) {
    NetBatchWriter writer;
    writer.AppendPing();
    writer.AppendText("row 4 checked");
    writer.AppendVector(1, 2, 3);
    const uint8_t block[kNetBlockSize] = {7};
    writer.AppendBlock(block);
    ASSERT_TRUE(writer.AppendData("pegs", 4));
    CountingVisitor visitor;
    uint32_t delivered = 0;
    const uint64_t points = SweepAllocationFailures(
        [&] { delivered = ReadNetBatch(writer.Bytes().data(), writer.Bytes().size(), visitor); },
        [&](uint64_t) {});
    EXPECT_EQ(points, 0u);
    EXPECT_EQ(delivered, 5u);
    EXPECT_EQ(visitor.seen, 5u);
}

// Two strings and three lines, one of each longer than any small-string storage.
constexpr char kStreamText[] =
    "a string long enough to need the heap for its bytes\0short\0"
    "line one, again longer than a small string holds\r\nline two\nlast";
constexpr size_t kStreamBytes = sizeof kStreamText - 1;

TEST(OutOfMemory, StreamTextIsDroppedWholeAndTheNextReadStartsAfterIt) {
    const char* expected[] = {"a string long enough to need the heap for its bytes", "short",
                              "line one, again longer than a small string holds", "line two",
                              "last"};
    const int32_t ends[] = {52, 58, 108, 117, 121};
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(kStreamText, 1, kStreamBytes, file), kStreamBytes);
    StreamFile stream(file);
    TraceCapture trace;
    // Per read: 1 the expected text, 0 an empty one, -1 any other text.
    int32_t texts[5] = {};
    int32_t positions[5] = {};
    long filePositions[5] = {};
    bool threw = false;
    const uint64_t points = SweepAllocationFailures(
        [&] {
            try {
                stream.Seek(0);
                for (int r = 0; r < 5; ++r) {
                    // Compared in place: keeping a copy would allocate inside the sweep.
                    const EngineString text = r < 2 ? stream.ReadString() : stream.ReadLine();
                    texts[r] = std::strcmp(text.c_str(), expected[r]) == 0 ? 1
                               : text.IsEmpty()                            ? 0
                                                                           : -1;
                    positions[r] = stream.Position();
                    filePositions[r] = std::ftell(file);
                }
            } catch (...) {
                threw = true;
            }
        },
        [&](uint64_t k) {
            SCOPED_TRACE("allocation " + std::to_string(k));
            EXPECT_FALSE(threw);
            for (int r = 0; r < 5; ++r) {
                EXPECT_EQ(positions[r], ends[r]) << "read " << r;
                EXPECT_EQ(filePositions[r], long(ends[r])) << "read " << r;
                EXPECT_NE(texts[r], -1) << "read " << r;
                if (texts[r] == 0) {
                    EXPECT_NE(k, 0u);
                    EXPECT_TRUE(
                        TracedOutOfMemory(trace, r < 2 ? "ReadStreamString" : "ReadStreamLine"))
                        << "read " << r;
                }
            }
            threw = false;
            trace.Clear();
        });
    std::printf("stream text: %llu allocation points\n", static_cast<unsigned long long>(points));
    EXPECT_GT(points, 5u);
}

// A map file of side x side pixels: a height map whose first byte rises along each row, or a
// grey shade map.
std::vector<uint8_t> MapFile(int32_t side, uint8_t fill, bool ramp) {
    std::vector<uint8_t> file(54 + size_t(side) * size_t(side) * 3, fill);
    for (size_t p = 0; ramp && p < size_t(side) * size_t(side); ++p)
        file[54 + p * 3] = uint8_t(p % size_t(side) / 2);
    return file;
}

TEST(OutOfMemory, TerrainIsBuiltWholeOrNotAtAll) {
    const std::vector<uint8_t> heights = MapFile(kTerrainSamples, 0, true);
    const std::vector<uint8_t> shades = MapFile(kShadeSamples, 128, false);
    const BmpImage shadeImage{shades.data(), shades.size()};
    const TerrainField whole =
        LoadTerrainFieldFromImages({heights.data(), heights.size()}, &shadeImage, 1000.0f, 0.5f);
    ASSERT_TRUE(whole.Built());
    TerrainField field;
    bool threw = false;
    // A field makes about 2400 allocations; every 16th point past the first 64 is failed.
    constexpr uint64_t kStride = 16;
    uint64_t runs = 0;
    const uint64_t points = SweepAllocationFailures(
        [&] {
            try {
                field = LoadTerrainFieldFromImages({heights.data(), heights.size()}, &shadeImage,
                                                   1000.0f, 0.5f);
            } catch (...) {
                threw = true;
            }
        },
        [&](uint64_t k) {
            SCOPED_TRACE("allocation " + std::to_string(k));
            ++runs;
            EXPECT_FALSE(threw);
            threw = false;
            if (field.Built()) {
                ASSERT_NE(field.root, nullptr);
                EXPECT_EQ(field.leafCount, whole.leafCount);
                EXPECT_EQ(field.heights, whole.heights);
                EXPECT_EQ(field.root->vertices.size(), whole.root->vertices.size());
            } else {
                EXPECT_NE(k, 0u);
                EXPECT_EQ(field.root, nullptr);
            }
            field = TerrainField();
        },
        kStride);
    std::printf("terrain: %llu allocation points, %llu runs\n",
                static_cast<unsigned long long>(points), static_cast<unsigned long long>(runs));
    EXPECT_GT(points, 1000u);
}

}  // namespace
