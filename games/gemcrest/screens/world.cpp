// The 3D world: a height-map terrain with its colour texture under a sky sphere, a sun and a
// lamp that hovers over the first gem, the two crafts (textured cubes) and the gems (an .X model,
// spinning; every third one see-through), with a chase camera behind this copy's craft and the
// scoreboard movie on a billboard over the middle of the field.
#include <cmath>

#include "screens/gemcrest.h"

namespace {

constexpr float kHeightScale = 0.07f;  // world units per height-map step: hills of about 18
constexpr float kCraftHover = 1.0f;
constexpr float kGemHover = 1.8f;
constexpr float kTurnRate = 2.6f;   // radians a second at full turn
constexpr float kTopSpeed = 18.0f;  // world units a second
constexpr float kEdge = kFieldHalfSize - 3.0f;

struct World {
    int32_t camera = 0;
    int32_t terrain = 0;
    int32_t sun = 0;
    int32_t lamp = 0;
    int32_t crafts[2] = {};
    int32_t gems[kLiveGems] = {};
    float spin = 0.0f;
};

World world;

float GroundAt(float x, float z) {
    return SampleTerrainHeight(world.terrain, x, z);
}

void PlaceCraft(int32_t mesh, const CraftState& craft) {
    TurnEntityWorldAxes(mesh, 0, 0, 0, 0);
    TurnEntityWorldAxes(mesh, 0, craft.heading * 57.29578f, 0, 0);
    SetEntityPosition(mesh, craft.at.x, GroundAt(craft.at.x, craft.at.z) + kCraftHover, craft.at.z);
}

}  // namespace

bool BuildWorld(const GameAssets& assets) {
    const std::string& folder = assets.folder;
    SetTextureFolder(folder.c_str());
    SetProjectionRange(0.5f, 400.0f);
    SetAmbientColour(70, 70, 80);
    SetClearColorRGB(150, 185, 235);  // a hazy blue behind the sky
    world.camera = NewCamera();
    UpdateScene();  // selects the camera the sky sphere belongs to
    SetCameraSkySphere("sky.bmp", 24);

    world.sun = NewDirectionalLight();
    SetEntityPosition(world.sun, 0.5f, -1.0f, 0.3f);
    SetLightColour(world.sun, 255, 245, 225);
    world.lamp = NewLight(2);
    SetLightColour(world.lamp, 255, 140, 255);
    SetLightReach(world.lamp, 14);

    world.terrain =
        LoadHeightTerrain((folder + "heights.bmp").c_str(), (folder + "shades.bmp").c_str(),
                          kFieldHalfSize, kHeightScale);
    SetTerrainTextures(world.terrain, (folder + "ground.bmp").c_str(),
                       (folder + "detail.bmp").c_str());

    const float colours[2][3] = {{1.0f, 0.75f, 0.4f}, {0.45f, 0.7f, 1.0f}};
    for (int32_t i = 0; i < 2; ++i) {
        world.crafts[i] = NewCubeMesh(0);
        ScaleMeshVertices(world.crafts[i], 1.6f, 0.6f, 2.6f);
        SetMeshTexture(world.crafts[i], "craft.bmp", 0, 0);
        SetMeshColour(world.crafts[i], colours[i][0], colours[i][1], colours[i][2]);
    }
    world.gems[0] = LoadMeshModel((folder + "gem.x").c_str(), 0);
    ScaleMeshVertices(world.gems[0], 1.3f, 1.3f, 1.3f);
    SetMeshSpecularPower(world.gems[0], 30);
    for (int32_t i = 1; i < kLiveGems; ++i)
        world.gems[i] = DuplicateMesh(world.gems[0]);
    return world.terrain != 0 && world.crafts[0] != 0 && world.gems[0] != 0;
}

void FlyCraft(CraftState& craft, const Steering& steering, float seconds) {
    craft.heading += steering.turn * kTurnRate * seconds;
    const float wanted = steering.thrust * kTopSpeed;
    craft.speed += (wanted - craft.speed) * std::fmin(1.0f, seconds * 3.0f);
    craft.at.x = std::fmax(
        -kEdge, std::fmin(kEdge, craft.at.x + std::sin(craft.heading) * craft.speed * seconds));
    craft.at.z = std::fmax(
        -kEdge, std::fmin(kEdge, craft.at.z + std::cos(craft.heading) * craft.speed * seconds));
}

void DrawWorld(const CraftState& local, const CraftState* remote, int32_t localIndex,
               const RaceState& race, uint32_t seed, int32_t scoreboardMovie) {
    world.spin += 2.0f;
    const int32_t localMesh = world.crafts[localIndex];
    const int32_t remoteMesh = world.crafts[1 - localIndex];
    PlaceCraft(localMesh, local);
    if (remote) PlaceCraft(remoteMesh, *remote);

    for (int32_t i = 0; i < kLiveGems; ++i) {
        const FieldPoint p = GemPosition(seed, race.liveGems[i]);
        SetEntityPosition(world.gems[i], p.x, GroundAt(p.x, p.z) + kGemHover, p.z);
        TurnEntityWorldAxes(world.gems[i], 0, 0, 0, 0);
        TurnEntityWorldAxes(world.gems[i], 0, world.spin + i * 40.0f, 0, 0);
        SetMeshAlpha(world.gems[i], race.liveGems[i] % 3 == 0 ? 0.55f : 1.0f);
    }
    const FieldPoint lit = GemPosition(seed, race.liveGems[0]);
    SetEntityPosition(world.lamp, lit.x, GroundAt(lit.x, lit.z) + kGemHover + 3.0f, lit.z);

    // The chase camera, behind and above the craft, kept above the ground.
    const float behindX = local.at.x - std::sin(local.heading) * 13.0f;
    const float behindZ = local.at.z - std::cos(local.heading) * 13.0f;
    const float craftY = GroundAt(local.at.x, local.at.z) + kCraftHover;
    const float cameraY = std::fmax(craftY + 7.5f, GroundAt(behindX, behindZ) + 2.0f);
    SetEntityPosition(world.camera, behindX, cameraY, behindZ);
    AimEntityAt(world.camera, local.at.x + std::sin(local.heading) * 14.0f, craftY + 1.0f,
                local.at.z + std::cos(local.heading) * 14.0f);

    UpdateScene();
    DrawSkySphere();
    DrawTerrain(world.terrain);
    DrawEntity(localMesh, 0);
    if (remote) DrawEntity(remoteMesh, 0);
    for (int32_t gem : world.gems)
        DrawEntity(gem, 0);
    AdvanceMovie(scoreboardMovie);
    DrawBillboard(0, GroundAt(0, 0) + 9.0f, 0, 4.0f, 0xFFFFFFFF, scoreboardMovie, 0);
    DrawTransparentQueue();
}
