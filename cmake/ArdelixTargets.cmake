# Helpers shared by every folder: how library sources are collected, how tests, benchmarks and
# programs are declared. Windows programs link the library's WinMain; tests link gtest's main.

set(ARDELIX_SYSTEM_LIBS d3dx9 d3d9 dinput8 dxguid dsound winmm msacm32 strmiids vfw32 ole32 oleaut32 uuid gdi32 user32 shell32 ws2_32 bcrypt z)

# One set of warning flags for the library, the game, the tools and the tests; the test command
# turns them into errors.
option(ARDELIX_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
add_library(ardelix_warnings INTERFACE)
target_compile_options(ardelix_warnings INTERFACE -Wall -Wextra
  $<$<BOOL:${ARDELIX_WARNINGS_AS_ERRORS}>:-Werror>)

# Library folders append to these lists from their sources.cmake.
macro(ardelix_core_sources)
  foreach(_f ${ARGN})
    list(APPEND ARDELIX_CORE_SOURCES "${CMAKE_CURRENT_LIST_DIR}/${_f}")
  endforeach()
endmacro()
# Files only ardelix_core takes (natively, and the library Windows tools link): what they define,
# the Windows library defines its own way.
macro(ardelix_core_library_sources)
  foreach(_f ${ARGN})
    list(APPEND ARDELIX_CORE_LIBRARY_SOURCES "${CMAKE_CURRENT_LIST_DIR}/${_f}")
  endforeach()
endmacro()
macro(ardelix_windows_sources)
  foreach(_f ${ARGN})
    list(APPEND ARDELIX_WINDOWS_SOURCES "${CMAKE_CURRENT_LIST_DIR}/${_f}")
  endforeach()
endmacro()

# The library target a test or tool of the current build links against.
if(WIN32)
  set(ARDELIX_LIBRARY ardelix)
else()
  set(ARDELIX_LIBRARY ardelix_core)
endif()

# The symbol that makes the linker take WinMain out of the static library even though the
# C runtime's main() only refers to it from a library that is searched later.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ARDELIX_WINMAIN_SYMBOL _WinMain@16)
else()
  set(ARDELIX_WINMAIN_SYMBOL WinMain)
endif()

# ardelix_add_program(name sources...): a Windows GUI program whose GameMain the library calls.
function(ardelix_add_program name)
  add_executable(${name} WIN32 ${ARGN})
  target_link_libraries(${name} PRIVATE ardelix ardelix_warnings)
  target_link_options(${name} PRIVATE "-Wl,-u,${ARDELIX_WINMAIN_SYMBOL}")
endfunction()

# ardelix_test(NAME n SOURCES s... [PLATFORM_FREE] [WINDOWS_ONLY] [NATIVE_ONLY] [LIBS l...] [TIMEOUT s] [LABELS l...])
function(ardelix_test)
  cmake_parse_arguments(T "PLATFORM_FREE;WINDOWS_ONLY;NATIVE_ONLY" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(WIN32 AND T_NATIVE_ONLY)
    return()
  endif()
  if(NOT WIN32 AND NOT T_PLATFORM_FREE AND NOT T_NATIVE_ONLY)
    return()
  endif()
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_run OFF) # the 32-bit build is compiled and linked, never executed here
  else()
    set(_run ON)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${ARDELIX_LIBRARY} ardelix_gtest_main ardelix_warnings ${T_LIBS})
  # examples/ for the library-free helpers the examples share with the tests (bmp_file.h).
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/library ${PROJECT_SOURCE_DIR}/tests
    ${PROJECT_SOURCE_DIR}/examples)
  target_compile_definitions(${T_NAME} PRIVATE ARDELIX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ARDELIX_TESTS_DIR="${PROJECT_SOURCE_DIR}/tests")
  if(_run)
    # Native and Windows runs of the same suite share one CTest summary, so their names differ.
    if(WIN32)
      set(_test_name win64.${T_NAME})
    else()
      set(_test_name native.${T_NAME})
    endif()
    add_test(NAME ${_test_name} COMMAND ${T_NAME} --gtest_color=no)
    if(NOT T_TIMEOUT)
      set(T_TIMEOUT 180)
    endif()
    set(_labels ${T_LABELS})
    if(WIN32)
      list(APPEND _labels windows)
    else()
      list(APPEND _labels native)
    endif()
    set_tests_properties(${_test_name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${_labels}"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()

# ardelix_test_drives_input(TEST...): the tests send real pointer and key events, so each needs a
# display that no other window shares. They get one of their own (ARDELIX_OWN_DISPLAY, see
# scripts/lib/wine-env.sh) and take turns on it, while the other tests go on beside them.
function(ardelix_test_drives_input)
  foreach(_test ${ARGN})
    set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT ARDELIX_OWN_DISPLAY=1)
    set_property(TEST ${_test} APPEND PROPERTY RESOURCE_LOCK input_display)
  endforeach()
endfunction()

# ardelix_benchmark(NAME n SOURCES s... [LIBS l...]): Google Benchmark, native release builds only.
function(ardelix_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ARDELIX_BENCHMARKS OR WIN32)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ardelix_core benchmark::benchmark ardelix_warnings ${B_LIBS})
  target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/library ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${B_NAME} PRIVATE ARDELIX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
