# The tools that run on the build machine while a Windows build is made: the two games' artwork
# generators and the pack tool, which packs their assets and the examples' pack. One nested native
# build of this same source tree provides all three (ExternalProject), whatever compiler builds
# the rest; the release package takes its pack tool from the same folder.
if(WIN32)
  include(ExternalProject)
  set(ARDELIX_HOST_BIN ${CMAKE_BINARY_DIR}/host-tools/bin)
  set(ARDELIX_HOST_PACK_TOOL ${ARDELIX_HOST_BIN}/ardelix-pack)
  ExternalProject_Add(ardelix_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DARDELIX_TESTS=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${ARDELIX_HOST_BIN}
    BUILD_COMMAND ${CMAKE_COMMAND} --build . --target quintorella-art gemcrest-art ardelix-pack
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${ARDELIX_HOST_BIN}/quintorella-art ${ARDELIX_HOST_BIN}/gemcrest-art
                     ${ARDELIX_HOST_PACK_TOOL})
endif()
