# `cmake --install` of a Windows build: the public headers, the static library and a CMake package,
# so another project writes find_package(Ardelix) and links Ardelix::ardelix.
if(NOT WIN32)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS ardelix ardelix_vorbis EXPORT ArdelixTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT ArdelixTargets NAMESPACE Ardelix:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ardelix)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ArdelixConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ArdelixConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ardelix)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ArdelixConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ArdelixConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/ArdelixConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Ardelix)
