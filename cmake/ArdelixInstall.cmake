# `cmake --install` of a Windows build: the public headers, the static library and a CMake package,
# so another project writes find_package(Ardelix) and links Ardelix::ardelix. Libraries go to
# lib/x64 or lib/x86 so that both architectures share one prefix (the release package holds
# both); the ArdelixConfig.cmake at the prefix's top picks the one matching the consumer.
# Components: library, tools, game, examples (sources); the native build adds reference.
if(NOT WIN32)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ARDELIX_ARCH x64)
else()
  set(ARDELIX_ARCH x86)
endif()
set(_libdir lib/${ARDELIX_ARCH})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)
install(TARGETS ardelix ardelix_vorbis EXPORT ArdelixTargets ARCHIVE DESTINATION ${_libdir} COMPONENT library)
install(EXPORT ArdelixTargets NAMESPACE Ardelix:: DESTINATION ${_libdir}/cmake/Ardelix COMPONENT library)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ArdelixConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ArdelixConfig.cmake INSTALL_DESTINATION ${_libdir}/cmake/Ardelix)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ArdelixConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ArdelixConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/ArdelixConfigVersion.cmake
  DESTINATION ${_libdir}/cmake/Ardelix COMPONENT library)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/ArdelixArchConfig.cmake DESTINATION . RENAME ArdelixConfig.cmake
  COMPONENT library)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/ArdelixArchConfigVersion.cmake DESTINATION .
  RENAME ArdelixConfigVersion.cmake COMPONENT library)

if(TARGET Quintorella)
  install(TARGETS Quintorella RUNTIME DESTINATION game COMPONENT game)
  install(FILES ${CMAKE_BINARY_DIR}/game/ZR.qdf DESTINATION game COMPONENT game)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples COMPONENT examples)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  include(${PROJECT_SOURCE_DIR}/cmake/ArdelixPackage.cmake)
endif()
