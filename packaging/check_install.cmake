# cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -P check_install.cmake
# Installs the build under the prefix /opt/velq-check inside SCRATCH and checks the files the
# desktop reads: the program, the entry that claims the link scheme, and the icons.
set(prefix /opt/velq-check)
set(root "${SCRATCH}${prefix}")
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${SCRATCH}"
                        "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed: ${failed}")
endif()

foreach(file bin/velq-desktop
             share/applications/com.velq.desktop.desktop
             share/icons/hicolor/32x32/apps/com.velq.desktop.png
             share/icons/hicolor/128x128/apps/com.velq.desktop.png
             share/icons/hicolor/256x256/apps/com.velq.desktop.png
             share/icons/hicolor/scalable/apps/com.velq.desktop.svg)
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(READ "${root}/share/applications/com.velq.desktop.desktop" entry)
foreach(line "Exec=${prefix}/bin/velq-desktop %u" "TryExec=${prefix}/bin/velq-desktop"
             "MimeType=x-scheme-handler/vedurudovor;" "Icon=com.velq.desktop" "Name=Orvantis")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line \"${line}\":\n${entry}")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
