// A tour of the 3D scene: a camera flies around a chequered platform with lit cubes, textured
// spheres, a child cube orbiting its parent, a gem loaded from an .X file, glowing billboards and
// see-through glass, inside a ring of terrain hills under a textured sky sphere. Textures, maps
// and the model are made at start-up as files in the temporary folder (the texture folder).
// Arrow keys steer (left/right turn, up/down climb), F12 saves scene3dNNNN.png, Escape quits.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ardelix.h"
#include "bmp_file.h"
#include "example_frame.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int32_t kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

uint32_t Rgb(float r, float g, float b) {
    auto c = [](float v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// The sky runs from deep blue at the top through pale blue to a hazy horizon, with soft bands
// of cloud; the sphere's v coordinate runs from its north pole down.
void MakeTextures(const std::string& folder) {
    WriteBmp(folder + "ardelix_sky.bmp", 128, 128, [](int x, int y) {
        const float t = static_cast<float>(y) / 127.0f;
        const float cloud =
            std::fmax(0.0f, std::sin(x * 0.2f + std::sin(y * 0.15f) * 3.0f) * std::sin(y * 0.3f));
        const float k = t < 0.5f ? t * 2.0f : 1.0f;
        return Rgb(40 + 150 * k + 60 * cloud, 80 + 130 * k + 50 * cloud, 170 + 70 * k + 30 * cloud);
    });
    WriteBmp(folder + "ardelix_floor.bmp", 64, 64, [](int x, int y) {
        const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
        return dark ? 0x404850u : 0xC8C0B0u;
    });
    WriteBmp(folder + "ardelix_planet.bmp", 64, 64, [](int x, int y) {
        const float band = std::sin(y * 0.35f + std::sin(x * 0.2f));
        return Rgb(200 + 50 * band, 120 + 60 * band, 60 + 30 * band);
    });
    WriteBmp(folder + "ardelix_glass.bmp", 32, 32, [](int x, int y) {
        const bool edge = x < 2 || y < 2 || x > 29 || y > 29;
        return edge ? 0xFFFFFFu : 0x80D0FFu;
    });
}

// An octahedron: the upper four faces take material 0, the lower four material 1. No normals:
// the loader computes them.
const char kGem[] = R"(xof 0303txt 0032
Material Gold { 1.0;0.8;0.3;1.0;; 30.0; 1.0;1.0;1.0;; 0.1;0.05;0.0;; }
Material Violet { 0.6;0.3;1.0;1.0;; 30.0; 1.0;1.0;1.0;; 0.05;0.0;0.1;; }
Mesh {
 6; 0.0;1.0;0.0;, 1.0;0.0;0.0;, 0.0;0.0;1.0;, -1.0;0.0;0.0;, 0.0;0.0;-1.0;, 0.0;-1.0;0.0;;
 8; 3;0,2,1;, 3;0,3,2;, 3;0,4,3;, 3;0,1,4;, 3;5,1,2;, 3;5,2,3;, 3;5,3,4;, 3;5,4,1;;
 MeshMaterialList { 2; 8; 0,0,0,0,1,1,1,1;; {Gold} {Violet} }
}
)";

// Terrain maps: heights rise from a flat middle (under the platform) to hills at the rim; the
// shade map darkens the valleys a little.
void MakeTerrainFiles(const std::string& folder) {
    WriteBmp(folder + "ardelix_heights.bmp", 512, 512, [](int x, int y) {
        const float dx = (x - 256) / 256.0f, dz = (y - 256) / 256.0f;
        const float r = std::sqrt(dx * dx + dz * dz);
        const float rise = std::fmax(0.0f, (r - 0.45f) / 0.55f);
        const float bumps = 0.5f + 0.5f * std::sin(x * 0.05f) * std::cos(y * 0.043f);
        const float h = std::fmin(1.0f, rise * rise * (0.6f + 0.4f * bumps));
        return Rgb(0, 0, 255.0f * h);  // the first byte (blue) is the height
    });
    WriteBmp(folder + "ardelix_shades.bmp", 256, 256,
             [](int x, int y) { return Rgb(0, 0, 200 + 55 * std::sin(x * 0.11f + y * 0.07f)); });
    WriteBmp(folder + "ardelix_grass.bmp", 128, 128, [](int x, int y) {
        const float n = std::sin(x * 0.3f) * std::sin(y * 0.23f) + std::sin((x + y) * 0.11f);
        return Rgb(70 + 20 * n, 130 + 25 * n, 60 + 10 * n);
    });
    WriteBmp(folder + "ardelix_detail.bmp", 32, 32, [](int x, int y) {
        const float n = std::sin(x * 1.7f + y * 0.9f) * std::cos(y * 1.3f - x * 0.4f);
        return Rgb(225 + 30 * n, 225 + 30 * n, 225 + 30 * n);
    });
    if (FILE* f = std::fopen((folder + "ardelix_gem.x").c_str(), "wb")) {
        std::fputs(kGem, f);
        std::fclose(f);
    }
}

// A round glow, opaque in the middle and fading to nothing at the rim (32-bit TGA in memory).
int32_t MakeGlow() {
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = file[14] = 32;
    file[16] = 32;
    file[17] = 0x28;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = x - 15.5f, dy = y - 15.5f;
            const float a = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 16.0f);
            const uint32_t c = (static_cast<uint32_t>(255 * a * a) << 24) | 0xFFFFFF;
            for (int shift = 0; shift < 32; shift += 8)
                file.push_back(static_cast<uint8_t>(c >> shift));
        }
    return LoadImageMemory(file.data(), static_cast<uint32_t>(file.size()));
}

std::string TemporaryFolder() {
    char path[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, path);
    return path;
}

}  // namespace

int GameMain() {
    // The picture and model files the scene loads are made first, with the rest of the program's
    // own set-up.
    const std::string folder = TemporaryFolder();
    MakeTextures(folder);
    MakeTerrainFiles(folder);
    InitDisplay3D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix 3D scene");
    SetTextureFolder(folder.c_str());
    const int32_t glow = MakeGlow();
    SetProjectionRange(0.5f, 500.0f);
    SetAmbientColour(60, 60, 70);

    const int32_t camera = NewCamera();
    UpdateScene();  // selects the camera, which the sky sphere belongs to
    SetCameraSkySphere("ardelix_sky.bmp", 24);

    const int32_t sun = NewDirectionalLight();
    SetEntityPosition(sun, 0.6f, -1.0f, 0.4f);
    SetLightColour(sun, 255, 245, 225);
    const int32_t lamp = NewLight(2);
    SetEntityPosition(lamp, 0, 3.7f, 0);
    SetLightColour(lamp, 255, 120, 60);
    SetLightReach(lamp, 12);

    // Everything stands on the platform, which lies on the terrain's flat middle (height 0).
    constexpr float kGround = 0.7f;
    const int32_t terrain = LoadHeightTerrain((folder + "ardelix_heights.bmp").c_str(),
                                              (folder + "ardelix_shades.bmp").c_str(), 60, 0.025f);
    SetTerrainTextures(terrain, (folder + "ardelix_grass.bmp").c_str(),
                       (folder + "ardelix_detail.bmp").c_str());

    const int32_t floor = NewCubeMesh(0);
    ScaleMeshVertices(floor, 24, 0.2f, 24);
    SetEntityPosition(floor, 0, kGround - 0.6f, 0);
    SetMeshTexture(floor, "ardelix_floor.bmp", 0, 0);

    std::vector<int32_t> cubes;
    const float cubeColours[4][3] = {
        {1, 0.3f, 0.3f}, {0.3f, 1, 0.4f}, {0.4f, 0.5f, 1}, {1, 0.9f, 0.3f}};
    for (int i = 0; i < 4; ++i) {
        const int32_t cube = NewCubeMesh(0);
        const float angle = i * 1.5707964f + 0.785f;
        SetEntityPosition(cube, 5 * std::cos(angle), kGround, 5 * std::sin(angle));
        SetMeshColour(cube, cubeColours[i][0], cubeColours[i][1], cubeColours[i][2]);
        SetMeshSpecularPower(cube, 20);
        cubes.push_back(cube);
    }

    const int32_t planet = NewSphereMesh(32, 0);
    ScaleMeshVertices(planet, 1.4f, 1.4f, 1.4f);
    SetEntityPosition(planet, 0, kGround + 1.2f, 0);
    SetMeshTexture(planet, "ardelix_planet.bmp", 0, 0);
    const int32_t moon = NewCubeMesh(planet);  // orbits as its parent turns
    ScaleMeshVertices(moon, 0.5f, 0.5f, 0.5f);
    SetEntityPosition(moon, 2.4f, 0, 0);
    SetMeshColour(moon, 0.9f, 0.9f, 1.0f);

    const int32_t ball = NewSphereMesh(20, 0);
    SetEntityPosition(ball, -3, kGround + 0.2f, -1);
    SetMeshTexture(ball, "ardelix_planet.bmp", 0, 1);  // sphere-mapped

    std::vector<int32_t> glass;
    for (int i = 0; i < 3; ++i) {
        const int32_t pane = NewCubeMesh(0);
        ScaleMeshVertices(pane, 1.6f, 1.6f, 1.6f);
        SetEntityPosition(pane, -2.5f + 2.5f * i, kGround + 0.4f, -3.2f);
        SetMeshTexture(pane, "ardelix_glass.bmp", 0, 0);
        SetMeshAlpha(pane, 0.45f);
        glass.push_back(pane);
    }
    const int32_t bubble = DuplicateMesh(ball);
    SetEntityPosition(bubble, 3, kGround + 0.6f, 1.5f);

    const int32_t gem = LoadMeshModel((folder + "ardelix_gem.x").c_str(), 0);
    ScaleMeshVertices(gem, 0.6f, 0.9f, 0.6f);
    SetEntityPosition(gem, 0, kGround + 4.0f, 0);
    SetMeshAlpha(bubble, 0.5f);

    float heading = 3.6f, height = 5.0f, radius = 12.5f;
    while (BeginExampleFrame()) {
        const bool screenshot = WasKeyHit(KeyF12) != 0;
        const int frame = static_cast<int>(example::Seconds() * 60.0);

        if (IsKeyDown(kKeyLeft)) heading -= 0.02f;
        if (IsKeyDown(kKeyRight)) heading += 0.02f;
        if (IsKeyDown(kKeyUp)) height = std::fmin(height + 0.05f, 12.0f);
        if (IsKeyDown(kKeyDown)) height = std::fmax(height - 0.05f, 0.5f);
        heading += 0.004f;
        SetEntityPosition(camera, radius * std::cos(heading), height, radius * std::sin(heading));
        AimEntityAt(camera, 0, kGround + 0.8f, 0);

        TurnEntityOwnAxes(planet, 0, 1.2f, 0, 0);
        for (size_t i = 0; i < cubes.size(); ++i)
            TurnEntityOwnAxes(cubes[i], 0.7f, 1.1f + 0.2f * i, 0, 0);
        TurnEntityOwnAxes(glass[1], 0, -0.6f, 0, 0);
        TurnEntityOwnAxes(gem, 0, -2.0f, 0, 0);

        UpdateScene();
        ClearScreen();
        DrawSkySphere();
        DrawTerrain(terrain);
        DrawEntity(floor, 0);
        for (int32_t cube : cubes)
            DrawEntity(cube, 0);
        DrawEntity(planet, 0);
        DrawEntity(moon, 0);
        DrawEntity(ball, 0);
        for (int32_t pane : glass)
            DrawEntity(pane, 0);
        DrawEntity(bubble, 0);
        DrawEntity(gem, 0);
        // Glows over the cubes, each tinted like its cube, facing the camera.
        SetDepthWrite(0);
        for (size_t i = 0; i < cubes.size(); ++i) {
            const float angle = i * 1.5707964f + 0.785f;
            const uint32_t tint =
                0xFF000000u |
                Rgb(255 * cubeColours[i][0], 255 * cubeColours[i][1], 255 * cubeColours[i][2]);
            DrawBillboard(5 * std::cos(angle), kGround + 1.3f + 0.15f * std::sin(frame * 0.05f + i),
                          5 * std::sin(angle), 0.8f, tint, glow, 0);
        }
        SetDepthWrite(1);
        DrawTransparentQueue();

        if (screenshot) SaveScreenshotNumbered("scene3d.png");
        EndExampleFrame();
    }
    return 0;
}
