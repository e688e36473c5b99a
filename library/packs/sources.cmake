# Resource packs: the LZ block codec (encoder, decoder and the entry that picks one), pack reader
# and writer.
ardelix_core_sources(lz_encoder.cpp lz_decoder.cpp lz_codec.cpp)
ardelix_core_sources(pack_source.cpp pack_reader.cpp pack_reader_103.cpp pack_reader_210.cpp
                     pack_writer.cpp pack_mount.cpp)
# Temporary file names for pack entries.
ardelix_core_sources(entry_file_name.cpp)
# Image and font loaders of the mounted pack.
ardelix_windows_sources(pack_loaders.cpp)
# Bank, sound and movie loaders of the mounted pack.
ardelix_windows_sources(pack_media_loaders.cpp)
