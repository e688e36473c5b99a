# What every subsystem shares: the owned string, the registry template, the COM owner and the
# lifecycle step shape (the last three are header-only).
ardelix_core_sources(engine_string.cpp library_version.cpp)
