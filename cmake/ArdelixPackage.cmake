# The release ZIP, made by CPack from three builds: this Windows x64 build (headers, library, the
# Windows pack tool, the game, the examples' sources), the Windows x86 build (its library) and the
# native release build of the host tools (the Linux pack tool and the API reference).
# scripts/package builds all three and runs cpack with the configuration written here.
set(ARDELIX_PACKAGE_X86_BUILD ${CMAKE_BINARY_DIR}/../windows-x86 CACHE PATH
  "The Windows x86 build whose library goes into the release package")
set(ARDELIX_PACKAGE_HOST_BUILD ${CMAKE_BINARY_DIR}/host-tools CACHE PATH
  "The native release build whose pack tool and reference go into the release package")
get_filename_component(_x86 ${ARDELIX_PACKAGE_X86_BUILD} ABSOLUTE)
get_filename_component(_host ${ARDELIX_PACKAGE_HOST_BUILD} ABSOLUTE)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Ardelix)
set(CPACK_PACKAGE_VENDOR "Ardelix")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A procedural, handle-based game library for Windows")
set(CPACK_PACKAGE_FILE_NAME ardelix-${PROJECT_VERSION}-windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};Ardelix;library;/"
  "${CMAKE_BINARY_DIR};Ardelix;tools;/"
  "${CMAKE_BINARY_DIR};Ardelix;game;/"
  "${CMAKE_BINARY_DIR};Ardelix;examples;/"
  "${_x86};Ardelix;library;/"
  "${_host};Ardelix;tools;/"
  "${_host};Ardelix;reference;/")
include(CPack)
