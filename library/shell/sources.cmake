ardelix_windows_sources(
  lifecycle.cpp
)
