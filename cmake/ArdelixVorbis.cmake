# Ogg Vorbis decoding (libogg, libvorbis, vorbisfile) as the target ardelix_vorbis. Native builds
# use Debian's libvorbis-dev; Windows builds compile Debian's source packages, which scripts/setup
# fetches into ARDELIX_THIRD_PARTY_DIR (outside the tree: no third-party source is committed).
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ARDELIX_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
  add_library(ardelix_vorbis INTERFACE)
  target_link_libraries(ardelix_vorbis INTERFACE PkgConfig::ARDELIX_VORBISFILE)
  return()
endif()

if(DEFINED ENV{XDG_CACHE_HOME})
  set(_cache $ENV{XDG_CACHE_HOME})
else()
  set(_cache $ENV{HOME}/.cache)
endif()
set(ARDELIX_THIRD_PARTY_DIR ${_cache}/ardelix/src CACHE PATH
  "Folder holding the unpacked libogg-* and libvorbis-* source packages (scripts/setup)")
file(GLOB _ogg LIST_DIRECTORIES true ${ARDELIX_THIRD_PARTY_DIR}/libogg-*)
file(GLOB _vorbis LIST_DIRECTORIES true ${ARDELIX_THIRD_PARTY_DIR}/libvorbis-*)
list(FILTER _ogg EXCLUDE REGEX "\\.(tar|dsc)")
list(FILTER _vorbis EXCLUDE REGEX "\\.(tar|dsc)")
if(NOT _ogg OR NOT _vorbis)
  message(FATAL_ERROR "libogg/libvorbis sources not found in ${ARDELIX_THIRD_PARTY_DIR}: run scripts/setup")
endif()
list(GET _ogg 0 _ogg)
list(GET _vorbis 0 _vorbis)

# The one header libogg's own build generates: its integer types, all from <stdint.h> here.
set(_generated ${CMAKE_CURRENT_BINARY_DIR}/ardelix_vorbis/include)
set(INCLUDE_INTTYPES_H 0)
set(INCLUDE_STDINT_H 1)
set(INCLUDE_SYS_TYPES_H 0)
set(SIZE16 int16_t)
set(USIZE16 uint16_t)
set(SIZE32 int32_t)
set(USIZE32 uint32_t)
set(SIZE64 int64_t)
set(USIZE64 uint64_t)
configure_file(${_ogg}/include/ogg/config_types.h.in ${_generated}/ogg/config_types.h @ONLY)

# The decoder only: the encoder and the tuning tools of libvorbis are not needed.
set(_vorbis_sources
  analysis bitrate block codebook envelope floor0 floor1 info lookup lpc lsp mapping0 mdct psy
  registry res0 sharedbook smallft synthesis window vorbisfile)
list(TRANSFORM _vorbis_sources PREPEND ${_vorbis}/lib/)
list(TRANSFORM _vorbis_sources APPEND .c)
add_library(ardelix_vorbis STATIC ${_ogg}/src/bitwise.c ${_ogg}/src/framing.c ${_vorbis_sources})
target_include_directories(ardelix_vorbis SYSTEM
  PUBLIC $<BUILD_INTERFACE:${_ogg}/include> $<BUILD_INTERFACE:${_vorbis}/include>
         $<BUILD_INTERFACE:${_generated}>
  PRIVATE ${_vorbis}/lib)
target_compile_options(ardelix_vorbis PRIVATE -w -O2)
