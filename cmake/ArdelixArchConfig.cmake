# The top of an Ardelix prefix: hands find_package(Ardelix) to the library of the consumer's
# architecture (lib/x64 or lib/x86), or says which one this prefix lacks.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_ardelix_arch x64)
else()
  set(_ardelix_arch x86)
endif()
set(_ardelix_config ${CMAKE_CURRENT_LIST_DIR}/lib/${_ardelix_arch}/cmake/Ardelix/ArdelixConfig.cmake)
if(NOT EXISTS ${_ardelix_config})
  set(Ardelix_FOUND FALSE)
  set(Ardelix_NOT_FOUND_MESSAGE "this Ardelix prefix has no ${_ardelix_arch} library")
  return()
endif()
include(${_ardelix_config})
