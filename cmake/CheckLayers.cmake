# Checks that every source file of olvex includes only the layers its
# directory may use (docs/architecture.md). Run as a test:
#   cmake -DOLVEX_DIR=<source>/olvex -P CheckLayers.cmake
# Test directories and test support may include anything.

cmake_minimum_required(VERSION 3.22)

set(allowed_common common)
set(allowed_comms common comms)
set(allowed_transfer common comms transfer)
set(allowed_terminal common terminal widgets)
set(allowed_probe common comms probe widgets)
set(allowed_widgets widgets)
set(allowed_portui common comms transfer portui widgets)
set(allowed_castupload common comms probe castupload widgets)
set(allowed_acquisition common comms probe acquisition widgets)
set(allowed_telemetry common comms probe telemetry widgets)
set(allowed_shell common comms transfer terminal probe shell widgets portui castupload acquisition telemetry)

file(GLOB_RECURSE sources RELATIVE ${OLVEX_DIR} ${OLVEX_DIR}/*.h ${OLVEX_DIR}/*.cpp)
set(violations "")
foreach(source IN LISTS sources)
  if(source MATCHES "(^|/)tests/" OR source MATCHES "^testsupport/" OR NOT source MATCHES "/")
    continue()
  endif()
  string(REGEX REPLACE "/.*" "" layer "${source}")
  if(NOT DEFINED allowed_${layer})
    list(APPEND violations "${source}: directory ${layer} has no layer rule")
    continue()
  endif()
  file(STRINGS ${OLVEX_DIR}/${source} includes REGEX "^#include \"[a-z]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" used "${line}")
    if(NOT used IN_LIST allowed_${layer})
      list(APPEND violations "${source}: ${layer} may not include ${used}/")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes against the layering:\n${text}")
endif()
message(STATUS "Every include follows the layering")
