# cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -DVERSION=<project version> -P check_install.cmake
# Installs the build under the prefix /opt/velq-check inside SCRATCH and checks the files the
# desktop reads: the program, the entry that claims the link scheme, the software centres'
# metadata and the icons.
set(PREFIX /opt/velq-check)
set(root "${SCRATCH}${PREFIX}")
include("${CMAKE_CURRENT_LIST_DIR}/install_tree.cmake")

foreach(file bin/velq-desktop
             lib/velq-desktop/web-process/libwebshell-frame-rules.so
             share/applications/com.velq.desktop.desktop
             share/metainfo/com.velq.desktop.metainfo.xml
             share/icons/hicolor/32x32/apps/com.velq.desktop.png
             share/icons/hicolor/128x128/apps/com.velq.desktop.png
             share/icons/hicolor/256x256/apps/com.velq.desktop.png
             share/icons/hicolor/scalable/apps/com.velq.desktop.svg)
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(READ "${root}/share/applications/com.velq.desktop.desktop" entry)
foreach(line "Exec=${PREFIX}/bin/velq-desktop %u" "TryExec=${PREFIX}/bin/velq-desktop"
             "MimeType=x-scheme-handler/vedurudovor;" "Icon=com.velq.desktop" "Name=Orvantis")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line \"${line}\":\n${entry}")
  endif()
endforeach()

# Software centres show the first release as the version on offer: a release entry put on top
# with a version of its own would list another one than the program's.
file(READ "${root}/share/metainfo/com.velq.desktop.metainfo.xml" metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" first_release "${metainfo}")
if(NOT "${CMAKE_MATCH_1}" STREQUAL "${VERSION}")
  message(FATAL_ERROR "the metadata's newest release is \"${CMAKE_MATCH_1}\", the program's version ${VERSION}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
