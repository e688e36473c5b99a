# Input and time.
ardelix_core_sources(random.cpp)
ardelix_core_sources(app_timer.cpp date_text.cpp)
if(WIN32)
  ardelix_windows_sources(clock_win.cpp)
else()
  ardelix_core_sources(clock_std.cpp)
endif()
