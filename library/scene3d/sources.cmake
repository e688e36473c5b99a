ardelix_core_sources(
    entity_frame.cpp primitive_builders.cpp scene_math.cpp transparent_queue.cpp view_frustum.cpp)
