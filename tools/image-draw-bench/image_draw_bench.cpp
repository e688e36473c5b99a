// Measures what the image layer costs per sprite: in one run on one device, frames of N sprites
// drawn with DrawImageFrame through the sprite batch, the same with batching switched off, and
// the same N textured quads sent straight to the device with one DrawPrimitiveUP each (texture and
// vertex format set once), for 32 x 32 sprites and for 8 x 8 ones (where filling pixels costs
// little and the per-call cost shows). For each N it prints milliseconds per frame in wall time
// and in CPU time of the whole process (all threads, the rasteriser's included, and the command
// thread's, which spins while it waits; on a loaded machine wall time also measures waiting for a
// core), the speed-up of the batch over the raw calls in both,
// and the sprites that fit in a 60 Hz frame at the measured wall time (best of three alternating
// rounds). Each frame also clears and presents, a fixed cost that a frame with no sprite measures;
// the cost per sprite beyond it is printed in microseconds of wall time, with its ratio. Also
// written to image_draw_bench.txt. Usage: image-draw-bench [frames] (default: about
// 100 000 sprites per measurement, 3 to 30 frames).
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ardelix.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/sprite_batch.h"
#include "images/image_record.h"

namespace {

struct Position {
    int x, y;
};

std::vector<Position> Positions(int count) {
    std::vector<Position> positions;
    uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        positions.push_back(
            {static_cast<int>((state >> 8) % 768), static_cast<int>((state >> 20) % 568)});
    }
    return positions;
}

// Waits until the device has finished everything sent so far.
void Finish(IDirect3DQuery9* query) {
    query->Issue(D3DISSUE_END);
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {}
}

// User and kernel time of every thread of the process, in milliseconds.
double ProcessCpuMilliseconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

struct FrameCost {
    double wall = 1e30, cpu = 1e30;  // milliseconds per frame
    void KeepBest(const FrameCost& other) {
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

template <typename DrawFrame>
FrameCost MeasureFrames(int frames, IDirect3DQuery9* query, DrawFrame drawFrame) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    Finish(query);
    const double cpuStart = ProcessCpuMilliseconds();
    QueryPerformanceCounter(&start);
    for (int f = 0; f < frames; ++f) {
        ClearScreen();
        drawFrame();
        PresentFrame();
        PumpFrame();
    }
    Finish(query);
    QueryPerformanceCounter(&end);
    FrameCost cost;
    cost.wall = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                static_cast<double>(frequency.QuadPart) / frames;
    cost.cpu = (ProcessCpuMilliseconds() - cpuStart) / frames;
    return cost;
}

std::vector<uint8_t> SpriteFile() {
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = 32;
    file[14] = 32;
    file[16] = 32;
    file[17] = 0x28;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 225;
            const uint8_t pixel[4] = {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                                      0xC0, static_cast<uint8_t>(inside ? 0xFF : 0x00)};
            file.insert(file.end(), pixel, pixel + 4);
        }
    return file;
}

}  // namespace

int GameMain() {
    const int asked = std::atoi(GetCommandLineText().c_str());
    InitDisplay2D(800, 600, 32, 2, 0);
    const std::vector<uint8_t> file = SpriteFile();
    const int32_t sprite = LoadImageMemory(file.data(), static_cast<uint32_t>(file.size()));
    IDirect3DDevice9* device = D3DDevice();
    IDirect3DQuery9* query = nullptr;
    if (sprite == 0 || !device || FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query))) return 1;
    IDirect3DTexture9* texture = LookupImage(sprite)->textures[0].Get();
    const float uMax = LookupImage(sprite)->uMax, vMax = LookupImage(sprite)->vMax;

    FILE* report = std::fopen("image_draw_bench.txt", "w");
    auto print = [report](const char* line) {
        std::fputs(line, stdout);
        if (report) std::fputs(line, report);
    };
    const int counts[] = {100, 1000, 5000, 20000};
    FrameCost empty;
    for (int round = 0; round < 3; ++round)
        empty.KeepBest(MeasureFrames(30, query, [] { EnsureSceneBegun(); }));
    char emptyLine[120];
    std::snprintf(emptyLine, sizeof emptyLine, "empty frame (clear and present): %.2f (%.2f) ms\n",
                  empty.wall, empty.cpu);
    print(emptyLine);
    for (int size : {32, 8}) {
        SetImageSize(sprite, static_cast<uint32_t>(size), static_cast<uint32_t>(size));
        const float side = static_cast<float>(size);
        char title[200];
        std::snprintf(title, sizeof title,
                      "%d x %d sprites: ms per frame, wall (cpu); speed-up raw/batched, wall "
                      "(cpu); sprites per 60 Hz frame, batched / raw\n",
                      size, size);
        print(title);
        for (int count : counts) {
            const int frames = asked > 0 ? asked : std::max(3, std::min(30, 100000 / count));
            const std::vector<Position> positions = Positions(count);
            auto libraryFrame = [&] {
                for (const Position& p : positions)
                    DrawImageFrame(sprite, p.x, p.y, 0);
            };
            auto rawFrame = [&] {
                EnsureSceneBegun();
                device->SetTexture(0, texture);
                device->SetFVF(kScreenVertexFvf);
                for (const Position& p : positions) {
                    const float l = static_cast<float>(p.x) - 0.5f,
                                t = static_cast<float>(p.y) - 0.5f;
                    const ScreenVertex quad[4] = {
                        ScreenVertex(l, t + side, 0.0f, vMax, 0xFFFFFFFF),
                        ScreenVertex(l, t, 0.0f, 0.0f, 0xFFFFFFFF),
                        ScreenVertex(l + side, t + side, uMax, vMax, 0xFFFFFFFF),
                        ScreenVertex(l + side, t, uMax, 0.0f, 0xFFFFFFFF)};
                    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
                }
                device->SetTexture(0, nullptr);
            };
            // Warm every path once so texture upload and first-use costs fall outside the timing.
            MeasureFrames(2, query, libraryFrame);
            MeasureFrames(2, query, rawFrame);
            // Alternating rounds, best of each: other work on the machine inflates single samples.
            FrameCost batched, unbatched, raw;
            for (int round = 0; round < 3; ++round) {
                SetSpriteBatching(true);
                batched.KeepBest(MeasureFrames(frames, query, libraryFrame));
                SetSpriteBatching(false);
                unbatched.KeepBest(MeasureFrames(frames, query, libraryFrame));
                SetSpriteBatching(true);
                raw.KeepBest(MeasureFrames(frames, query, rawFrame));
            }
            const double frameMs = 1000.0 / 60.0;
            // Never below a hundredth of a microsecond: a batched frame can measure as cheap as
            // an empty one.
            auto SpriteMicroseconds = [&](double ms) {
                return std::max(0.01, (ms - empty.wall) * 1000.0 / count);
            };
            char line[320];
            std::snprintf(line, sizeof line,
                          "%6d: batched %8.2f (%8.2f)  unbatched %8.2f (%8.2f)  raw %8.2f (%8.2f)"
                          "  speed-up %5.2fx (%5.2fx)  per frame %6.0f / %6.0f"
                          "  beyond the empty frame %6.2f / %6.2f us a sprite, %5.1fx\n",
                          count, batched.wall, batched.cpu, unbatched.wall, unbatched.cpu, raw.wall,
                          raw.cpu, raw.wall / batched.wall, raw.cpu / batched.cpu,
                          count * frameMs / batched.wall, count * frameMs / raw.wall,
                          SpriteMicroseconds(batched.wall), SpriteMicroseconds(raw.wall),
                          SpriteMicroseconds(raw.wall) / SpriteMicroseconds(batched.wall));
            print(line);
        }
    }
    std::fflush(stdout);
    if (report) std::fclose(report);
    query->Release();
    DeleteImage(sprite);
    return 0;
}
