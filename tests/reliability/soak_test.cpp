// The library soak: images, pictures, render images, fonts, banks, WAV sounds and 3D entities made
// and deleted in random order, ARDELIX_SOAK_OPERATIONS times (a few thousand in the test command,
// 100 000 from scripts/soak), in one 3D display mode where all of them can live. Every new object
// must take the first empty slot of its registry and every live object keep what it was made
// with. With every soak object deleted, private memory at the end must stay within
// ARDELIX_SOAK_MEMORY_LIMIT_KB of the same measure at the checkpoint: after the first minute, or
// after the first half of the operations when that comes sooner.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ardelix/graphics.h"
#include "ardelix/shell.h"
#include "media/sound_system.h"
#include "reliability/heap_bytes.h"
#include "reliability/soak_world.h"
#include "support/display_mode_fixture.h"
#include "support/process_memory.h"
#include "support/temp_folder.h"
#include "support/test_sounds.h"

namespace {

long long EnvironmentNumber(const char* name, long long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoll(value) : fallback;
}

// A 0.2 s square wave as a WAV file.
void WriteWave(const char* path) {
    const std::vector<uint8_t> out = SquareWaveWav(4410);
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(out.data(), 1, out.size(), f), out.size());
    ASSERT_EQ(std::fclose(f), 0);
}

// Which kind the next operation works on: each kind of registry gets a fair share, the seven
// entity makers share the entity registry's.
SoakKind PickKind(std::mt19937& rng) {
    const uint32_t p = rng() % 100;
    if (p < 30) return SoakKind(kSoakImage + p % 3);
    if (p < 40) return kSoakFont;
    if (p < 55) return kSoakBank;
    if (p < 70) return kSoakSound;
    return SoakKind(kSoakCube + rng() % (kSoakSky - kSoakCube + 1));
}

TEST(LibrarySoak, RandomCreateAndDeleteKeepsSlotsObjectsAndMemory) {
    const long long operations = EnvironmentNumber("ARDELIX_SOAK_OPERATIONS", 4000);
    // A short run's bound: with every soak object deleted, the library heap moved by 1 to 2 kB
    // between checkpoint and end in measured runs (registry slot vectors reaching their size);
    // bank blocks leaked on release made it 326 kB.
    const long long limitKb = EnvironmentNumber("ARDELIX_SOAK_MEMORY_LIMIT_KB", 32);
    TempWorkingFolder folder;
    WriteWave("soak.wav");
    ASSERT_TRUE(EnterTestDisplayMode({320, 240, DisplayKind::ThreeD}));
    ASSERT_NE(SoundDevice(), nullptr) << "no audio device: run under scripts/wine-run --sound";

    SoakWorld world("soak.wav");
    std::mt19937 rng(20261215);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    long long done = 0, checkpointAt = -1;
    long long heapAtCheckpoint = 0, privateAtCheckpoint = 0;
    double checkpointSeconds = 0;
    while (done < operations && !HasFailure()) {
        if (!world.Step(PickKind(rng), rng)) continue;
        ++done;
        if (done % 64 == 0) {
            world.DrawFrame(rng);
            PresentFrame();
            ASSERT_EQ(PumpFrame(), 1);
        }
        if (done % 1000 == 0) world.CheckAllIntact();
        if (checkpointAt < 0 && (elapsed() >= 60.0 || done >= operations / 2)) {
            world.DeleteAll();
            heapAtCheckpoint = LiveHeapBytes();
            privateAtCheckpoint = ProcessPrivateBytes();
            checkpointAt = done;
            checkpointSeconds = elapsed();
        }
    }
    ASSERT_FALSE(HasFailure()) << "stopped after " << done << " operations";
    world.CheckRegistrySizes();
    world.DeleteAll();
    const long long heapAtEnd = LiveHeapBytes(), privateAtEnd = ProcessPrivateBytes();
    const long long opsAfter = done - checkpointAt;
    const SoakTally& tally = world.Tally();
    std::printf(
        "library soak: %lld operations in %.0f s (%lld objects made, %lld in reused slots, %lld "
        "deleted, %lld eighth lights refused)\n"
        "library soak: checkpoint after operation %lld (%.0f s); library heap %lld -> %lld bytes "
        "(%+lld); process private bytes %lld -> %lld (%+lld, %.0f per later operation)\n",
        done, elapsed(), tally.made, tally.reused, tally.deleted, tally.refused, checkpointAt,
        checkpointSeconds, heapAtCheckpoint, heapAtEnd, heapAtEnd - heapAtCheckpoint,
        privateAtCheckpoint, privateAtEnd, privateAtEnd - privateAtCheckpoint,
        double(privateAtEnd - privateAtCheckpoint) / double(opsAfter > 0 ? opsAfter : 1));
    ASSERT_GT(privateAtCheckpoint, 0) << "private bytes cannot be read";
    EXPECT_LE(std::llabs(heapAtEnd - heapAtCheckpoint), limitKb * 1024)
        << "the library holds more memory with every soak object deleted than at the checkpoint";
    // The process as a whole also carries the platform's own cost: Wine keeps 100 to 200 bytes
    // of every Direct3D resource created and released, even with no library involved, which came
    // to 400 to 870 bytes per operation in short runs on a busy machine (27 to 69 over runs of
    // 100 000). A
    // device object the library failed to release would hold its pixels or vertices, kilobytes
    // each; this bound is for those.
    EXPECT_LE(privateAtEnd - privateAtCheckpoint, limitKb * 1024 + 2048 * opsAfter)
        << "process memory grew by more than the platform's share";
    ShutdownDevices();
}

}  // namespace
