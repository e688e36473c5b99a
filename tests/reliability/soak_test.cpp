// The library soak: images, pictures, render images and fonts created and deleted in random order
// for ARDELIX_SOAK_SECONDS (a few seconds in the test command, minutes from scripts/soak). Every
// new object must take the first empty slot of its registry, deleting a dead handle changes
// nothing, and private memory with every object deleted at the end is within 1 MB of the same
// measure after the first minute (after the first quarter of a shorter run) when
// ARDELIX_SOAK_MEMORY_LIMIT_KB asks for that bound.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "ardelix/fonts.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/shell.h"
#include "images/image_record.h"
#include "support/process_memory.h"
#include "support/test_pictures.h"

namespace {

// What a registry must look like: which slots are live. New objects go to the first empty one.
struct SlotModel {
    std::vector<bool> live;
    int32_t NextHandle() const {
        for (size_t i = 0; i < live.size(); ++i)
            if (!live[i]) return int32_t(i + 1);
        return int32_t(live.size() + 1);
    }
    void Took(int32_t handle) {
        if (size_t(handle) > live.size()) live.resize(size_t(handle), false);
        live[size_t(handle) - 1] = true;
    }
    std::vector<int32_t> Live(int32_t keep = 0) const {
        std::vector<int32_t> out;
        for (size_t i = 0; i < live.size(); ++i)
            if (live[i] && int32_t(i + 1) != keep) out.push_back(int32_t(i + 1));
        return out;
    }
};

double SoakSeconds() {
    const char* value = std::getenv("ARDELIX_SOAK_SECONDS");
    return value ? std::atof(value) : 6.0;
}

TEST(LibrarySoak, RandomCreateAndDeleteKeepsSlotsAndMemory) {
    ASSERT_TRUE(InitDisplay2D(320, 240, 32, 2, 0));
    const std::vector<uint8_t> tga = SolidTga(20, 12, 0xFF8040C0);
    SlotModel images, fonts;
    fonts.Took(1);  // the default font, kept throughout
    std::mt19937 rng(20261215);
    const double seconds = SoakSeconds();
    const double checkpointAt = seconds >= 240 ? 60.0 : seconds / 4;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto deleteAll = [&] {
        for (int32_t h : images.Live()) {
            DeleteImage(h);
            images.live[size_t(h) - 1] = false;
        }
        for (int32_t h : fonts.Live(1)) {
            (DeleteFont)(h);
            fonts.live[size_t(h) - 1] = false;
        }
    };
    long long operations = 0, created = 0, reused = 0, baseline = -1;
    size_t mostImages = 0;
    while (elapsed() < seconds) {
        const uint32_t pick = rng() % 10;
        const std::vector<int32_t> liveImages = images.Live();
        if (pick < 5 && liveImages.size() < 48) {
            const int32_t expected = images.NextHandle();
            int32_t h = 0;
            switch (rng() % 3) {
                case 0:
                    h = CreateImageFrames(8 + rng() % 40, 8 + rng() % 40, 1 + rng() % 3);
                    break;
                case 1:
                    h = LoadImageMemory(tga.data(), uint32_t(tga.size()));
                    break;
                default:
                    h = CreateRenderImage(8 + rng() % 64, 8 + rng() % 64);
                    SetDrawTarget(h);
                    SetDrawColorARGB(0xFF000000u | rng());
                    DrawRectangle(0, 0, 4, 4, 1);
                    SetDrawTarget(BackBufferHandle());
                    break;
            }
            ASSERT_EQ(h, expected) << "operation " << operations;
            reused += size_t(h) <= images.live.size();
            images.Took(h);
            ++created;
            mostImages = std::max(mostImages, images.Live().size());
        } else if (pick < 8 && !liveImages.empty()) {
            const int32_t h = liveImages[rng() % liveImages.size()];
            DrawImageFrame(h, int32_t(rng() % 300), int32_t(rng() % 220), 0);
            DeleteImage(h);
            images.live[size_t(h) - 1] = false;
            DeleteImage(h);  // a second time: nothing left to delete
        } else if (pick == 8 && fonts.Live().size() < 8) {
            const int32_t expected = fonts.NextHandle();
            const int32_t h = LoadFontFace("Arial", 10 + int32_t(rng() % 20), 0, 0, 0);
            ASSERT_EQ(h, expected) << "operation " << operations;
            fonts.Took(h);
            ++created;
        } else {
            const std::vector<int32_t> liveFonts = fonts.Live(1);
            if (!liveFonts.empty()) {
                const int32_t h = liveFonts[rng() % liveFonts.size()];
                // Measured, not drawn: Wine's D3DX keeps about 400 kB of every font that drew
                // text when it is released, which would swamp what the library itself holds.
                (SelectFont)(h);
                ASSERT_GT(MeasureTextWidth("soak"), 0u);
                (SelectFont)(1);
                (DeleteFont)(h);
                fonts.live[size_t(h) - 1] = false;
            }
        }
        ++operations;
        if (operations % 64 == 0) {
            PresentFrame();
            ASSERT_EQ(PumpFrame(), 1);
        }
        if (baseline < 0 && elapsed() >= checkpointAt) {
            deleteAll();
            baseline = ProcessPrivateBytes();
        }
    }
    EXPECT_EQ(Images()->images.Count(), int32_t(images.live.size()))
        << "the registry grows only to the most objects alive at once";
    EXPECT_LE(images.live.size(), mostImages);
    deleteAll();
    const long long end = ProcessPrivateBytes();
    std::printf(
        "library soak: %lld operations (%lld objects made, %lld in reused slots) in %.0f s; "
        "private bytes %lld at the checkpoint, %lld at the end (%+lld)\n",
        operations, created, reused, elapsed(), baseline, end, end - baseline);
    ASSERT_GT(baseline, 0) << "private bytes cannot be read";
    // Under Wine every texture made and every frame presented leaves some memory behind in the
    // platform itself, so the bound is applied to long runs on request (scripts/soak sets it).
    if (const char* limit = std::getenv("ARDELIX_SOAK_MEMORY_LIMIT_KB")) {
        EXPECT_LE(std::llabs(end - baseline), std::atoll(limit) * 1024);
    }
    ShutdownDevices();
}

}  // namespace
