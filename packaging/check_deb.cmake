# cmake -DCPACK=<cpack> -DBUILD_DIR=<build> -DSCRATCH=<folder> -P check_deb.cmake
# Makes the Debian package of the build, as `cpack -G DEB` does, into SCRATCH and checks it
# against Debian's packaging rules with lintian: errors fail, warnings are printed.
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB deb "${SCRATCH}/*.deb")
if(failed OR NOT deb)
  message(FATAL_ERROR "cpack made no package (${failed}):\n${out}")
endif()
execute_process(COMMAND lintian --fail-on error --display-info "${deb}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("lintian ${deb}:\n${report}")
if(failed)
  message(FATAL_ERROR "lintian failed (${failed})")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
