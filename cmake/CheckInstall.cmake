# Installs the build into a scratch prefix and checks that both programs, the
# help file, the menu entries and the icons land where the desktop and olvex
# look for them. Run as a test:
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(missing "")
foreach(file
    bin/olvex bin/interpolate share/olvex/Olvex.rtf
    share/applications/olvex.desktop share/applications/interpolate.desktop
    share/icons/hicolor/scalable/apps/olvex.svg share/icons/hicolor/scalable/apps/interpolate.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
foreach(program olvex interpolate)
  file(STRINGS ${PREFIX}/share/applications/${program}.desktop entry)
  if(NOT "Exec=${program}" IN_LIST entry OR NOT "Icon=${program}" IN_LIST entry)
    list(APPEND missing "${program}.desktop: Exec=${program} and Icon=${program}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
if(missing)
  message(FATAL_ERROR "Not installed: ${missing}")
endif()
message(STATUS "Everything installed")
