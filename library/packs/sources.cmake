# Resource packs and strings.
ardelix_core_sources(engine_string.cpp string_library.cpp)
