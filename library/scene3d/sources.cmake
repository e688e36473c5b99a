ardelix_core_sources(
    entity_frame.cpp primitive_builders.cpp scene_math.cpp transparent_queue.cpp view_frustum.cpp)
ardelix_windows_sources(
  cameras.cpp
  entities.cpp
  lights.cpp
  mesh_surfaces.cpp
  meshes.cpp
  scene_update.cpp
  texture_cache.cpp
)
