# Files, banks and folders.
ardelix_core_sources(gzip_blocks.cpp)
