// Cubes drawn through the library (NewCubeMesh, UpdateScene, DrawEntity) against the same cubes
// drawn with raw Direct3D 9 calls on the same device in the same run: one shared vertex and index
// buffer (a world transform and a draw per cube), and a buffer pair per cube (as the library holds
// them). Prints milliseconds per frame (best of three alternating rounds, the device finished
// each frame) and the device calls per cube of one frame, counted by patching the device's method
// table (device_call_counter.cpp).
#include "scene_bench.h"

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <vector>

#include "ardelix.h"
#include "device_call_counter.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "scene3d/primitive_builders.h"

namespace {

// Times the same grid of cubes drawn in three ways and reports the cost of each. MeasureScene
// turns on call counting, then for each cube count builds the library meshes and the raw buffers,
// and passes three drawing lambdas to MeasureFrames. That function wraps each lambda in a clear
// and a present, waits on an event query so that the device's work falls inside the timing, and
// takes the difference of two counter readings around the lambda alone. Meshes and buffers for one
// cube count are freed before the next begins.
constexpr int kFrames = 5;

struct CubePlace {
    float x, y, z;
};

// Each layer is 40 columns by 25 rows, 1.2 apart, and layers are 4 apart in depth. Cube 1040 has
// column 0, row 26 % 25 = 1 and layer 1, so it stands at x = -24, y = -13.2, z = 64.
std::vector<CubePlace> Places(int count) {
    std::vector<CubePlace> places;
    // A grid in layers of 1 000, all inside the default camera's view, so every cube is drawn.
    for (int i = 0; i < count; ++i)
        places.push_back({float(i % 40 - 20) * 1.2f, float((i / 40) % 25 - 12) * 1.2f,
                          60.0f + float(i / 1000) * 4.0f});
    return places;
}

// Blocks until the device has worked through everything queued before the query's end marker.
void Finish(IDirect3DQuery9* query) {
    query->Issue(D3DISSUE_END);
    // GetData returns S_FALSE while the marker is still pending. The flush flag pushes queued
    // commands to the device, without which the loop might wait for work never submitted. An error
    // code also ends the loop.
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {}
}

double Now() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    // Milliseconds: 25 000 ticks at 10 000 000 per second give 2.5. Converting to double before
    // dividing keeps the fraction.
    return double(count.QuadPart) * 1e3 / double(frequency.QuadPart);
}

// Milliseconds per frame of drawCubes between a clear and a present, and the device calls that
// drawCubes made in the last frame.
template <typename DrawCubes>
double MeasureFrames(IDirect3DQuery9* query, DrawCubes drawCubes, uint64_t* callsPerFrame) {
    // Drains work left by the previous measurement so it isn't charged to this one.
    Finish(query);
    const double start = Now();
    for (int f = 0; f < kFrames; ++f) {
        ClearScreen();
        EnsureSceneBegun();
        // Read after the clear and the scene start, so any counted calls they make are left out.
        const uint64_t before = DeviceCallCount();
        drawCubes();
        *callsPerFrame = DeviceCallCount() - before;
        PresentFrame();
        PumpFrame();
        // Waiting inside the loop keeps the last frame's device work within the measured time.
        Finish(query);
    }
    return (Now() - start) / kFrames;
}

// Holds plain COM pointers with no destructor, so copies share the same references and Release
// must be called by hand, once per set of buffers.
struct CubeBuffers {
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    // On failure it returns at once and keeps whatever was created, which Release later frees. The
    // || chain locks a buffer only if its creation succeeded.
    bool Make(IDirect3DDevice9* device, const PrimitiveShape& cube) {
        const UINT vertexBytes = UINT(cube.vertices.size() * sizeof(MeshVertex));
        const UINT indexBytes = UINT(cube.indices.size() * sizeof(uint16_t));
        void* p = nullptr;
        if (FAILED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kMeshVertexFormat,
                                              D3DPOOL_MANAGED, &vertices, nullptr)) ||
            FAILED(vertices->Lock(0, 0, &p, 0)))
            return false;
        // Copied as bytes because the size computed above is in bytes, not vertices.
        std::copy_n(reinterpret_cast<const uint8_t*>(cube.vertices.data()), vertexBytes,
                    static_cast<uint8_t*>(p));
        vertices->Unlock();
        if (FAILED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                             D3DPOOL_MANAGED, &indices, nullptr)) ||
            FAILED(indices->Lock(0, 0, &p, 0)))
            return false;
        std::copy_n(reinterpret_cast<const uint8_t*>(cube.indices.data()), indexBytes,
                    static_cast<uint8_t*>(p));
        indices->Unlock();
        return true;
    }
    void Release() {
        if (vertices) vertices->Release();
        if (indices) indices->Release();
    }
};

// Direct3D multiplies row vectors, so the offset goes in the fourth row.
D3DMATRIX Translation(const CubePlace& p) {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    m._41 = p.x;
    m._42 = p.y;
    m._43 = p.z;
    return m;
}

}  // namespace

void MeasureScene(BenchPrint print) {
    IDirect3DDevice9* device = D3DDevice();
    IDirect3DQuery9* query = nullptr;
    // Patching is tested last, so the method table is touched only once a device and a query
    // exist. It may happen once per process, and so may a successful run of this function.
    if (!device || FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) ||
        !StartCountingDeviceCalls(device)) {
        print("scene: no device or query\n");
        return;
    }
    const PrimitiveShape cube = BuildUnitCube();
    const int32_t camera = NewCamera();
    print(
        "scene: cubes, ms per frame and device calls per cube: library; raw, shared buffer; "
        "raw, buffer per cube\n");
    for (int count : {1000, 5000, 10000}) {
        const std::vector<CubePlace> places = Places(count);
        std::vector<int32_t> meshes;
        std::vector<CubeBuffers> own(static_cast<size_t>(count));
        CubeBuffers shared;
        bool made = shared.Make(device, cube);
        // Stops at the first failure. Meshes made so far are in the list and the remaining buffer
        // entries hold null, so the cleanup below works for a partial set too.
        for (int i = 0; i < count && made; ++i) {
            meshes.push_back(NewCubeMesh(0));
            SetEntityPosition(meshes.back(), places[size_t(i)].x, places[size_t(i)].y,
                              places[size_t(i)].z);
            made = own[size_t(i)].Make(device, cube);
        }
        std::vector<D3DMATRIX> worlds;
        for (const CubePlace& p : places)
            worlds.push_back(Translation(p));
        D3DMATERIAL9 material = {};
        material.Diffuse = material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};

        auto library = [&meshes] {
            UpdateScene();
            for (int32_t mesh : meshes)
                DrawEntity(mesh, 0);
            DrawTransparentQueue();
        };
        // Five setup calls, then two per cube: 1 000 cubes make 2 005 calls, about 2 per cube.
        auto rawShared = [&] {
            device->SetFVF(kMeshVertexFormat);
            device->SetMaterial(&material);
            device->SetTexture(0, nullptr);
            device->SetStreamSource(0, shared.vertices, 0, sizeof(MeshVertex));
            device->SetIndices(shared.indices);
            for (const D3DMATRIX& world : worlds) {
                device->SetTransform(D3DTS_WORLD, &world);
                // Expects the cube to have 24 vertices and 12 triangles, that is 36 indices.
                device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 24, 0, 12);
            }
        };
        // Three setup calls, then four per cube: 1 000 cubes make 4 003 calls, about 4 per cube.
        auto rawOwn = [&] {
            device->SetFVF(kMeshVertexFormat);
            device->SetMaterial(&material);
            device->SetTexture(0, nullptr);
            for (size_t i = 0; i < worlds.size(); ++i) {
                device->SetStreamSource(0, own[i].vertices, 0, sizeof(MeshVertex));
                device->SetIndices(own[i].indices);
                device->SetTransform(D3DTS_WORLD, &worlds[i]);
                device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 24, 0, 12);
            }
        };
        double best[3] = {1e30, 1e30, 1e30};
        uint64_t calls[3] = {};
        for (int round = 0; made && round < 3; ++round) {
            // The raw lambdas set no view or projection and draw with whatever the device holds,
            // so the library goes first in each round. The minimum drops rounds slowed by other
            // activity, while calls keeps the last round's figure.
            best[0] = std::min(best[0], MeasureFrames(query, library, &calls[0]));
            best[1] = std::min(best[1], MeasureFrames(query, rawShared, &calls[1]));
            best[2] = std::min(best[2], MeasureFrames(query, rawOwn, &calls[2]));
        }
        if (!made) print("  %6d: cannot make the buffers\n", count);
        print(
            "  %6d: library %8.2f ms (%5.2f calls per cube); raw shared %8.2f ms (%5.2f); "
            "raw per cube %8.2f ms (%5.2f)\n",
            count, best[0], double(calls[0]) / count, best[1], double(calls[1]) / count, best[2],
            double(calls[2]) / count);
        for (int32_t mesh : meshes)
            DeleteEntity(mesh);
        for (CubeBuffers& buffers : own)
            buffers.Release();
        shared.Release();
    }
    DeleteEntity(camera);
    query->Release();
}
