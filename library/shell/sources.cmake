ardelix_windows_sources(
  frame_pump.cpp
  lifecycle.cpp
  runtime_error.cpp
  shell_state.cpp
  window.cpp
  winmain.cpp
)
# Debug log and special folders.
ardelix_windows_sources(debug_log.cpp special_folders.cpp)
