# What every subsystem shares: the owned string and the string library, the registry template, the
# COM owner (header-only), the failure trace and the C runtime file errors in it.
ardelix_core_sources(engine_string.cpp failure_trace.cpp file_errors.cpp library_version.cpp
                     string_library.cpp)
# The trace's output to the program's handler only; the Windows library has its own.
ardelix_core_library_sources(trace_output_handler.cpp)
