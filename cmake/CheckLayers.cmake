# Checks that every source file of olvex includes only what its library may
# use (docs/architecture.md). Run as a test:
#   cmake -DOLVEX_DIR=<source>/olvex -DQT_WIDGETS_DIR=<Qt's QtWidgets include directory> -P CheckLayers.cmake
#
# The check goes by library, not by folder: a folder may hold a widget-free
# core library and a window library (terminal/, probe/, shell/, ...). The
# libraries, their files and what they link are read from the folders'
# CMakeLists.txt. A file may include
#   - a file of its own library or of a library its library links (directly
#     or through another);
#   - a Qt Widgets header only when its library links Qt Widgets.
# The core libraries below must not link Qt Widgets at all. Every source file
# outside tests/ and testsupport/ must belong to one library.

cmake_minimum_required(VERSION 3.22)

set(widget_free_libraries
    olvex_common olvex_comms olvex_transfer olvex_vt olvex_probe olvex_shell_core
    olvex_castupload_core olvex_acquisition_core olvex_telemetry_core olvex_readout)

if(NOT IS_DIRECTORY "${QT_WIDGETS_DIR}")
  message(FATAL_ERROR "QT_WIDGETS_DIR does not name Qt's QtWidgets include directory: '${QT_WIDGETS_DIR}'")
endif()

# Libraries, their files and their links, from every folder's CMakeLists.txt.
set(libraries "")
file(GLOB folder_lists RELATIVE ${OLVEX_DIR} ${OLVEX_DIR}/*/CMakeLists.txt)
foreach(folder_list IN LISTS folder_lists)
  get_filename_component(folder ${folder_list} DIRECTORY)
  if(folder STREQUAL "testsupport")
    continue()
  endif()
  file(READ ${OLVEX_DIR}/${folder_list} text)
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "add_library\\([a-z_]+ STATIC[^)]*\\)" declarations "${text}")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE "add_library\\(([a-z_]+) STATIC([^)]*)\\)" "\\1" library "${declaration}")
    string(REGEX REPLACE "add_library\\(([a-z_]+) STATIC([^)]*)\\)" "\\2" members "${declaration}")
    string(REGEX MATCHALL "[A-Za-z0-9_]+\\.(h|cpp)" members "${members}")
    list(APPEND libraries ${library})
    foreach(member IN LISTS members)
      set(owner_of_${folder}/${member} ${library})
    endforeach()
  endforeach()
  string(REGEX MATCHALL "target_link_libraries\\([a-z_]+[^)]*\\)" link_calls "${text}")
  foreach(link_call IN LISTS link_calls)
    string(REGEX REPLACE "target_link_libraries\\(([a-z_]+)([^)]*)\\)" "\\1" library "${link_call}")
    string(REGEX REPLACE "target_link_libraries\\(([a-z_]+)([^)]*)\\)" "\\2" linked "${link_call}")
    string(REGEX MATCHALL "olvex_[a-z_]+|Qt6::Widgets" linked "${linked}")
    list(APPEND links_of_${library} ${linked})
  endforeach()
endforeach()

# What each library reaches through its links.
foreach(library IN LISTS libraries)
  set(reached ${links_of_${library}})
  set(index 0)
  list(LENGTH reached count)
  while(index LESS count)
    list(GET reached ${index} next)
    foreach(further IN LISTS links_of_${next})
      if(NOT further IN_LIST reached)
        list(APPEND reached ${further})
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
    list(LENGTH reached count)
  endwhile()
  set(reaches_${library} ${library} ${reached})
endforeach()

set(violations "")
foreach(library IN LISTS widget_free_libraries)
  if("Qt6::Widgets" IN_LIST reaches_${library})
    list(APPEND violations "${library} is a core library and may not link Qt Widgets")
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${OLVEX_DIR} ${OLVEX_DIR}/*.h ${OLVEX_DIR}/*.cpp)
foreach(source IN LISTS sources)
  if(source MATCHES "(^|/)tests/" OR source MATCHES "^testsupport/" OR NOT source MATCHES "/")
    continue()
  endif()
  set(library "${owner_of_${source}}")
  if(NOT library)
    list(APPEND violations "${source}: belongs to no library (list it in its folder's add_library)")
    continue()
  endif()
  file(STRINGS ${OLVEX_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([a-z]+/[A-Za-z0-9_]+\\.h)\"")
      set(included ${CMAKE_MATCH_1})
      set(used "${owner_of_${included}}")
      if(NOT used)
        list(APPEND violations "${source}: includes ${included}, which belongs to no library")
      elseif(NOT used IN_LIST reaches_${library})
        list(APPEND violations "${source}: ${library} may not include ${included} (${used})")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(QtWidgets/)?([A-Za-z0-9_]+)>")
      set(header ${CMAKE_MATCH_2})
      if((CMAKE_MATCH_1 OR EXISTS "${QT_WIDGETS_DIR}/${header}")
         AND NOT "Qt6::Widgets" IN_LIST reaches_${library})
        list(APPEND violations "${source}: ${library} links no widgets and may not include <${header}>")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes against the layering:\n${text}")
endif()
message(STATUS "Every include follows the layering")
