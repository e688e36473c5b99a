# The window and its messages, the fatal-error box, the debug log, special folders and where
# failure trace lines go.
ardelix_windows_sources(
  debug_log.cpp
  result_names_check.cpp
  runtime_error.cpp
  shell_state.cpp
  special_folders.cpp
  trace_output.cpp
  window.cpp
)
