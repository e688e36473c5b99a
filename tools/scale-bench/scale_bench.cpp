// Measures costs per item at growing sizes, to show which of them stay flat:
// - packs: a "1.03" pack, a "2.10" pack with every entry in one folder and a "2.10" pack spread
//   over 64 folders, each with 1 000 / 4 000 / 16 000 / 64 000 small raw entries; the time to
//   mount it, the first LoadBankFromPack then ReleaseBank (which builds whatever index the reader
//   keeps), and microseconds per entry over a sample of kSampled entries in random order.
// - entities: making 1 000 and 10 000 cameras and cube meshes (and bare heap blocks of an
//   entity's size, the floor) and deleting them in creation and in random order, microseconds
//   per entity.
// - scene: frames of 1 000 / 5 000 / 10 000 cubes drawn through the library against the same cubes
//   drawn with raw Direct3D 9 calls (one shared buffer, and a buffer per cube), with the device
//   calls per cube (scene_bench.cpp).
// Usage: scale-bench [packs|entities|scene] (default all). Packs are written once into the current
// folder (scale_*.qdf) and reused, so runs of different builds read the same files. Prints, and
// writes scale_bench.txt.
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ardelix.h"
#include "packs/pack_writer.h"
#include "scene_bench.h"

namespace {

// Lookups timed per pack, in kRounds rounds of which the median is reported: on a shared machine a
// single short round swings with whatever else runs.
constexpr size_t kSampled = 2000;
constexpr int kRounds = 5;
constexpr int kFolders = 64;

FILE* report = nullptr;

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fputs(line, stdout);
    std::fflush(stdout);
    if (report) {
        std::fputs(line, report);
        std::fflush(report);
    }
}

double Now() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return double(count.QuadPart) * 1e6 / double(frequency.QuadPart);
}

enum class Shape { Flat103, Flat210, Folders210 };

std::string EntryName(Shape shape, int i) {
    char name[64];
    if (shape == Shape::Folders210)
        std::snprintf(name, sizeof name, "dir%02d\\entry%05d.dat", i % kFolders, i);
    else
        std::snprintf(name, sizeof name, "entry%05d.dat", i);
    return name;
}

std::string PackPath(Shape shape, int count) {
    const char* tag = shape == Shape::Flat103 ? "103" : shape == Shape::Flat210 ? "210" : "210f";
    return "scale_" + std::string(tag) + "_" + std::to_string(count) + ".qdf";
}

bool EnsurePack(Shape shape, int count, const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    PackLayout layout;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> data(16, uint8_t(i));
        layout.files.push_back({EntryName(shape, i), data});
    }
    std::string error;
    const int version = shape == Shape::Flat103 ? 103 : 210;
    if (WritePackFile(path, version, layout, PackEncoding::Raw, &error)) return true;
    Print("cannot write the pack\n");
    return false;
}

void MeasurePacks() {
    const int counts[] = {1000, 4000, 16000, 64000};
    const char* titles[] = {"1.03", "2.10, one folder", "2.10, 64 folders"};
    const Shape shapes[] = {Shape::Flat103, Shape::Flat210, Shape::Folders210};
    for (int s = 0; s < 3; ++s) {
        Print("pack %s: entries, mount time, us per entry (LoadBankFromPack + ReleaseBank)\n",
              titles[s]);
        double first = 0;
        for (int count : counts) {
            const std::string path = PackPath(shapes[s], count);
            if (!EnsurePack(shapes[s], count, path)) return;
            std::vector<int> order(size_t(count), 0);
            std::iota(order.begin(), order.end(), 0);
            std::shuffle(order.begin(), order.end(), std::mt19937(uint32_t(count)));
            order.resize(std::min(order.size(), kSampled));
            std::vector<std::string> names;
            for (int i : order)
                names.push_back(EntryName(shapes[s], i));

            const double mountStart = Now();
            MountPack(path.c_str());
            const double mounted = Now();
            int failures = 0;
            ReleaseBank(LoadBankFromPack(names.front().c_str()));
            const double firstDone = Now();
            std::vector<double> rounds;
            for (int round = 0; round < kRounds; ++round) {
                const double roundStart = Now();
                for (const std::string& name : names) {
                    const int32_t bank = LoadBankFromPack(name.c_str());
                    if (bank == 0) ++failures;
                    ReleaseBank(bank);
                }
                rounds.push_back((Now() - roundStart) / double(names.size()));
            }
            std::sort(rounds.begin(), rounds.end());
            const double perEntry = rounds[rounds.size() / 2];
            UnmountPack();
            if (count == counts[0]) first = perEntry;
            Print(
                "  %6d entries: mount %8.2f ms, first lookup %8.2f ms, then %10.1f us per entry "
                "(median of %d rounds, fastest %.1f), x%.2f of 1 000",
                count, (mounted - mountStart) / 1000.0, (firstDone - mounted) / 1000.0, perEntry,
                kRounds, rounds.front(), perEntry / first);
            Print(failures ? "  (%d lookups failed)\n" : "\n", failures);
        }
    }
}

void MeasureEntities(const char* what, int32_t (*make)(), void (*remove)(int32_t)) {
    Print(
        "%s: count, us per entity to make, to delete in creation order; to make, to delete in "
        "random order\n",
        what);
    for (int count : {1000, 10000}) {
        double costs[4];
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int32_t> handles;
            const double start = Now();
            for (int i = 0; i < count; ++i)
                handles.push_back(make());
            const double made = Now();
            if (pass == 1) std::shuffle(handles.begin(), handles.end(), std::mt19937(7));
            const double deleteStart = Now();
            for (int32_t handle : handles)
                remove(handle);
            const double deleted = Now();
            costs[pass * 2] = (made - start) / count;
            costs[pass * 2 + 1] = (deleted - deleteStart) / count;
        }
        Print("  %6d: make %8.2f us, delete %8.2f us", count, costs[0], costs[1]);
        Print("; make %8.2f us, delete %8.2f us\n", costs[2], costs[3]);
    }
}

int32_t MakeCube() {
    return NewCubeMesh(0);
}

// The floor under every entity figure: a heap block of an entity's size made (written) and
// deleted (read first) in the same orders. In random order at 10 000 the blocks no longer fit the
// processor's caches, and this alone grows per entity.
std::vector<char*> bareBlocks;
std::vector<int32_t> freeBareBlocks;

int32_t MakeBareBlock() {
    char* block = new char[640];
    std::memset(block, 1, 640);
    if (freeBareBlocks.empty()) {
        bareBlocks.push_back(block);
        return int32_t(bareBlocks.size());
    }
    const int32_t handle = freeBareBlocks.back();
    freeBareBlocks.pop_back();
    bareBlocks[size_t(handle) - 1] = block;
    return handle;
}

void DeleteBareBlock(int32_t handle) {
    char*& block = bareBlocks[size_t(handle) - 1];
    if (block[639] != 1) std::abort();
    delete[] block;
    block = nullptr;
    freeBareBlocks.push_back(handle);
}

}  // namespace

int GameMain() {
    const std::string part = GetCommandLineText().c_str();
    report = std::fopen("scale_bench.txt", "w");
    // Banks, like every object kind, exist only in a display mode.
    if (!InitDisplay3D(640, 480, 32, 2, 0)) {
        Print("no display\n");
        return 1;
    }
    if (part.empty() || part.find("packs") != std::string::npos) MeasurePacks();
    if (part.empty() || part.find("entities") != std::string::npos) {
        MeasureEntities("bare heap blocks", MakeBareBlock, DeleteBareBlock);
        MeasureEntities("cameras", NewCamera, DeleteEntity);
        MeasureEntities("cube meshes", MakeCube, DeleteEntity);
    }
    if (part.empty() || part.find("scene") != std::string::npos) MeasureScene(Print);
    if (report) std::fclose(report);
    return 0;
}
