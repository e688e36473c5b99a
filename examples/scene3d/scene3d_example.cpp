// A tour of the 3D scene: a camera flies around a chequered floor with lit cubes, textured
// spheres, a child cube orbiting its parent and see-through glass, under a textured sky sphere.
// Textures are made at start-up as BMP files in the temporary folder (the texture folder).
// Arrow keys steer (left/right turn, up/down climb), F12 saves scene3dNNNN.png, Escape quits;
// started with "shot" on the command line it saves scene3d0000.png after a short flight and ends.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ardelix.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int32_t kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

// A 24-bit BMP whose colour (0xRRGGBB) comes from a function of (x, y), y from the top.
template <typename Colour>
void WriteBmp(const std::string& path, int size, Colour colour) {
    const int rowBytes = size * 3;
    std::vector<uint8_t> file(54 + static_cast<size_t>(rowBytes) * size, 0);
    auto put32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(size));
    put32(22, static_cast<uint32_t>(size));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* p = &file[54 + static_cast<size_t>(size - 1 - y) * rowBytes + x * 3];
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
        }
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
}

uint32_t Rgb(float r, float g, float b) {
    auto c = [](float v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// The sky runs from deep blue at the top through pale blue to a hazy horizon, with soft bands
// of cloud; the sphere's v coordinate runs from its north pole down.
void MakeTextures(const std::string& folder) {
    WriteBmp(folder + "ardelix_sky.bmp", 128, [](int x, int y) {
        const float t = static_cast<float>(y) / 127.0f;
        const float cloud =
            std::fmax(0.0f, std::sin(x * 0.2f + std::sin(y * 0.15f) * 3.0f) * std::sin(y * 0.3f));
        const float k = t < 0.5f ? t * 2.0f : 1.0f;
        return Rgb(40 + 150 * k + 60 * cloud, 80 + 130 * k + 50 * cloud, 170 + 70 * k + 30 * cloud);
    });
    WriteBmp(folder + "ardelix_floor.bmp", 64, [](int x, int y) {
        const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
        return dark ? 0x404850u : 0xC8C0B0u;
    });
    WriteBmp(folder + "ardelix_planet.bmp", 64, [](int x, int y) {
        const float band = std::sin(y * 0.35f + std::sin(x * 0.2f));
        return Rgb(200 + 50 * band, 120 + 60 * band, 60 + 30 * band);
    });
    WriteBmp(folder + "ardelix_glass.bmp", 32, [](int x, int y) {
        const bool edge = x < 2 || y < 2 || x > 29 || y > 29;
        return edge ? 0xFFFFFFu : 0x80D0FFu;
    });
}

std::string TemporaryFolder() {
    char path[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, path);
    return path;
}

}  // namespace

int GameMain() {
    InitDisplay3D(kWidth, kHeight, 32, 2, 0);
    SetWindowTitle("Ardelix 3D scene");
    const bool shotOnly =
        std::string(GetCommandLineText().c_str()).find("shot") != std::string::npos;

    const std::string folder = TemporaryFolder();
    MakeTextures(folder);
    SetTextureFolder(folder.c_str());
    SetProjectionRange(0.5f, 500.0f);
    SetAmbientColour(60, 60, 70);

    const int32_t camera = NewCamera();
    UpdateScene();  // selects the camera, which the sky sphere belongs to
    SetCameraSkySphere("ardelix_sky.bmp", 24);

    const int32_t sun = NewDirectionalLight();
    SetEntityPosition(sun, 0.6f, -1.0f, 0.4f);
    SetLightColour(sun, 255, 245, 225);
    const int32_t lamp = NewLight(2);
    SetEntityPosition(lamp, 0, 3, 0);
    SetLightColour(lamp, 255, 120, 60);
    SetLightReach(lamp, 12);

    const int32_t floor = NewCubeMesh(0);
    ScaleMeshVertices(floor, 24, 0.2f, 24);
    SetEntityPosition(floor, 0, -0.6f, 0);
    SetMeshTexture(floor, "ardelix_floor.bmp", 0, 0);

    std::vector<int32_t> cubes;
    const float cubeColours[4][3] = {
        {1, 0.3f, 0.3f}, {0.3f, 1, 0.4f}, {0.4f, 0.5f, 1}, {1, 0.9f, 0.3f}};
    for (int i = 0; i < 4; ++i) {
        const int32_t cube = NewCubeMesh(0);
        const float angle = i * 1.5707964f + 0.785f;
        SetEntityPosition(cube, 5 * std::cos(angle), 0, 5 * std::sin(angle));
        SetMeshColour(cube, cubeColours[i][0], cubeColours[i][1], cubeColours[i][2]);
        SetMeshSpecularPower(cube, 20);
        cubes.push_back(cube);
    }

    const int32_t planet = NewSphereMesh(32, 0);
    ScaleMeshVertices(planet, 1.4f, 1.4f, 1.4f);
    SetEntityPosition(planet, 0, 1.2f, 0);
    SetMeshTexture(planet, "ardelix_planet.bmp", 0, 0);
    const int32_t moon = NewCubeMesh(planet);  // orbits as its parent turns
    ScaleMeshVertices(moon, 0.5f, 0.5f, 0.5f);
    SetEntityPosition(moon, 2.4f, 0, 0);
    SetMeshColour(moon, 0.9f, 0.9f, 1.0f);

    const int32_t ball = NewSphereMesh(20, 0);
    SetEntityPosition(ball, -3, 0.2f, -1);
    SetMeshTexture(ball, "ardelix_planet.bmp", 0, 1);  // sphere-mapped

    std::vector<int32_t> glass;
    for (int i = 0; i < 3; ++i) {
        const int32_t pane = NewCubeMesh(0);
        ScaleMeshVertices(pane, 1.6f, 1.6f, 1.6f);
        SetEntityPosition(pane, -2.5f + 2.5f * i, 0.4f, -3.2f);
        SetMeshTexture(pane, "ardelix_glass.bmp", 0, 0);
        SetMeshAlpha(pane, 0.45f);
        glass.push_back(pane);
    }
    const int32_t bubble = DuplicateMesh(ball);
    SetEntityPosition(bubble, 3, 0.6f, 1.5f);
    SetMeshAlpha(bubble, 0.5f);

    float heading = 3.6f, height = 3.0f, radius = 11.0f;
    int frame = 0;
    while (PumpFrame()) {
        if (WasKeyHit(KeyEscape)) break;
        const bool screenshot = WasKeyHit(KeyF12) != 0 || (shotOnly && frame == 75);
        ++frame;

        if (IsKeyDown(kKeyLeft)) heading -= 0.02f;
        if (IsKeyDown(kKeyRight)) heading += 0.02f;
        if (IsKeyDown(kKeyUp)) height = std::fmin(height + 0.05f, 12.0f);
        if (IsKeyDown(kKeyDown)) height = std::fmax(height - 0.05f, 0.5f);
        heading += 0.004f;
        SetEntityPosition(camera, radius * std::cos(heading), height, radius * std::sin(heading));
        AimEntityAt(camera, 0, 0.5f, 0);

        TurnEntityOwnAxes(planet, 0, 1.2f, 0, 0);
        for (size_t i = 0; i < cubes.size(); ++i)
            TurnEntityOwnAxes(cubes[i], 0.7f, 1.1f + 0.2f * i, 0, 0);
        TurnEntityOwnAxes(glass[1], 0, -0.6f, 0, 0);

        UpdateScene();
        ClearScreen();
        DrawSkySphere();
        DrawEntity(floor, 0);
        for (int32_t cube : cubes)
            DrawEntity(cube, 0);
        DrawEntity(planet, 0);
        DrawEntity(moon, 0);
        DrawEntity(ball, 0);
        for (int32_t pane : glass)
            DrawEntity(pane, 0);
        DrawEntity(bubble, 0);
        DrawTransparentQueue();

        if (screenshot) SaveScreenshotNumbered("scene3d.png");
        PresentFrame();
        if (shotOnly && screenshot) break;
        const uint32_t frameStart = GetMilliseconds();
        while (GetMilliseconds() - frameStart < 16) {}
    }
    return 0;
}
