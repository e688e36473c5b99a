# Resource packs: LZ block codec, pack reader and writer.
ardelix_core_sources(lz_codec.cpp pack_source.cpp pack_reader.cpp pack_writer.cpp pack_mount.cpp)
# Temporary file names for pack entries.
ardelix_core_sources(entry_file_name.cpp)
# Image and font loaders of the mounted pack.
ardelix_windows_sources(pack_loaders.cpp)
# Bank, sound and movie loaders of the mounted pack.
ardelix_windows_sources(pack_media_loaders.cpp)
