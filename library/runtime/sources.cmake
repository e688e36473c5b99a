# The top of the library, the one folder that knows every subsystem: the lifecycle table, the
# display-mode entry, the frame pump, WinMain, and the input calls that run frames while they wait.
ardelix_windows_sources(
  display_mode_entry.cpp
  frame_pump.cpp
  input_waits.cpp
  lifecycle.cpp
  winmain.cpp
)
