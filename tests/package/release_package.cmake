# Script mode: makes the release ZIP from the finished builds, unpacks it into a scratch folder,
# checks what a newcomer needs is inside, runs the Linux pack tool on the game's pack, and builds
# the package's own examples/find-package against it for x64 and runs the program under Wine.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out
    WORKING_DIRECTORY ${WORK_DIR})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${rc}):\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${SOURCE_DIR}/scripts/package --packaging-only ${WORK_DIR}/zip)
file(GLOB zips ${WORK_DIR}/zip/ardelix-*-windows.zip)
list(LENGTH zips count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one ZIP in ${WORK_DIR}/zip, found: ${zips}")
endif()
file(SIZE ${zips} zip_size)
message(STATUS "package: ${zips} (${zip_size} bytes)")
file(ARCHIVE_EXTRACT INPUT ${zips} DESTINATION ${WORK_DIR}/unpacked)
file(GLOB root LIST_DIRECTORIES true ${WORK_DIR}/unpacked/ardelix-*)

foreach(part
    include/ardelix.h include/ardelix/graphics.h
    ArdelixConfig.cmake ArdelixConfigVersion.cmake
    lib/x64/libardelix.a lib/x64/cmake/Ardelix/ArdelixConfig.cmake lib/x64/cmake/Ardelix/ArdelixTargets.cmake
    lib/x86/libardelix.a lib/x86/cmake/Ardelix/ArdelixConfig.cmake lib/x86/cmake/Ardelix/ArdelixTargets.cmake
    bin/ardelix-pack bin/ardelix-pack.exe game/Quintorella.exe game/ZR.qdf
    examples/example_frame.h examples/primitives/primitives_example.cpp examples/find-package/CMakeLists.txt
    reference/index.html reference/group__graphics.html)
  if(NOT EXISTS ${root}/${part})
    message(FATAL_ERROR "the package lacks ${part}")
  endif()
endforeach()

# The Linux pack tool runs and reads the game's pack.
run(${root}/bin/ardelix-pack verify ${root}/game/ZR.qdf)
if(NOT run_output MATCHES "entries OK")
  message(FATAL_ERROR "ardelix-pack verify printed: ${run_output}")
endif()

# An outside project finds the x64 library by the package's top folder alone.
run(${CMAKE_COMMAND} -S ${root}/examples/find-package -B ${WORK_DIR}/build -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_PREFIX_PATH=${root})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${SOURCE_DIR}/scripts/wine-run --timeout 120 ${WORK_DIR}/build/hello.exe)
