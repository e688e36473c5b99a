# Files, banks and folders: gzip blocks, banks, state machines, the stream encodings over C stdio
# and the temporary-name check are platform-free.
ardelix_core_sources(gzip_blocks.cpp banks.cpp state_machines.cpp stream_file.cpp temp_names.cpp)
# The stream table, temporary files, directory handles and the Win32 file utilities.
ardelix_windows_sources(stream_table.cpp stream_open.cpp stream_values.cpp directories.cpp
                        file_utilities.cpp)
