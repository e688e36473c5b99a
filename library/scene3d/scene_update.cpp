// The per-frame scene update: the transparent queue emptied, the current camera chosen, the
// lights applied, and every mesh culled against the camera's frustum before its matrix is
// rebuilt for this frame's draws.
#include "scene3d/scene_records.h"

void UpdateScene() {
    SceneState& scene = Scene();
    scene.transparent.Clear();
    SelectCurrentCamera();
    for (LightEntity* light : scene.lightSlots)
        if (light) light->Update();
    const CameraEntity* camera = CurrentCamera();
    scene.entities.ForEach([camera](int32_t, Entity& e) {
        if (e.kind != EntityKindMesh) return;
        auto& mesh = static_cast<MeshEntity&>(e);
        // Without a camera nothing is culled: every mesh is drawn.
        const Vec3 world = Translation(mesh.frame.matrix);
        const float depth = camera ? SphereFrustumDepth(camera->frustum, world, mesh.radius) : 1.0f;
        mesh.viewDepth = camera ? depth : 0.0f;
        mesh.inFrustum = depth != 0.0f ? 1 : 0;
        if (mesh.inFrustum && camera) {
            for (const auto& surface : mesh.surfaces)
                surface->viewDepth = SphereFrustumDepth(camera->frustum, world + surface->centre,
                                                        surface->boundRadius);
        }
        mesh.Update();
    });
}
