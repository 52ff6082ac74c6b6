# cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -DPREFIX=<prefix> -P install_tree.cmake
# Installs the build under PREFIX inside SCRATCH, into a fresh folder, so that a file the
# install rules no longer make is not found there. The packaging checks include it too.
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${SCRATCH}"
                        "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed: ${failed}")
endif()
