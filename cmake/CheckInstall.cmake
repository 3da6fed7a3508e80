# Installs the build into a scratch prefix and checks that both programs, the
# help file, the menu entries and the icons land where the desktop and olvex
# look for them. Given the simulator and the session driver, it then runs
# the installed olvex through one session (Identify, the reference editor's
# file, Exit) and checks where its files went: an installed program writes
# only to the user's data directory, even with a writable bin; a portable
# copy of the same program writes beside itself. Run as a test:
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> [-DPROBESIM=<exe> -DSESSION_DRIVER=<lib>
#         -DRUN_SESSION=<RunOlvexSession.sh>] -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}/install
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(installed ${PREFIX}/install)

set(missing "")
foreach(file
    bin/olvex bin/interpolate share/olvex/Olvex.rtf
    share/applications/olvex.desktop share/applications/interpolate.desktop
    share/icons/hicolor/scalable/apps/olvex.svg share/icons/hicolor/scalable/apps/interpolate.svg)
  if(NOT EXISTS ${installed}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()

# A menu entry names exactly one main category, or desktops list it twice.
set(main_categories AudioVideo Audio Video Development Education Game Graphics Network Office
    Science Settings System Utility)
foreach(program olvex interpolate)
  file(STRINGS ${installed}/share/applications/${program}.desktop entry)
  if(NOT "Exec=${program}" IN_LIST entry OR NOT "Icon=${program}" IN_LIST entry)
    list(APPEND missing "${program}.desktop: Exec=${program} and Icon=${program}")
  endif()
  list(FILTER entry INCLUDE REGEX "^Categories=")
  string(REGEX REPLACE "^Categories=" "" categories "${entry}")
  set(main "")
  foreach(category IN LISTS categories)
    if(category IN_LIST main_categories)
      list(APPEND main ${category})
    endif()
  endforeach()
  list(LENGTH main count)
  if(NOT count EQUAL 1)
    list(APPEND missing "${program}.desktop: one main category, not '${main}'")
  endif()
endforeach()

# One session of `program` with HOME at `home`; fails the check when the
# session does not get through.
function(run_session program home)
  execute_process(COMMAND ${RUN_SESSION} ${PROBESIM} ${SESSION_DRIVER} ${program} ${home}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "olvex session in ${home} failed (${result}):\n${output}")
  endif()
endfunction()

# Each of the files the session leaves must be in `directory`.
function(expect_session_files directory what)
  foreach(file Olvex.ini detect.log CodeReference.txt)
    if(NOT EXISTS ${directory}/${file})
      list(APPEND missing "${what}: ${file} not in ${directory}")
    endif()
  endforeach()
  set(missing ${missing} PARENT_SCOPE)
endfunction()

if(SESSION_DRIVER)
  set(user_data .local/share/olvex)

  # Installed, with a bin the user can write (as an install into ~/.local).
  run_session(${installed}/bin/olvex ${PREFIX}/home)
  file(GLOB in_bin RELATIVE ${installed}/bin ${installed}/bin/*)
  list(SORT in_bin)
  if(NOT in_bin STREQUAL "interpolate;olvex")
    string(JOIN ", " in_bin_text ${in_bin})
    list(APPEND missing "installed: bin holds more than the programs: ${in_bin_text}")
  endif()
  expect_session_files(${PREFIX}/home/${user_data} installed)

  # The same program as a portable copy: no share/olvex beside its directory.
  file(COPY ${installed}/bin/olvex DESTINATION ${PREFIX}/portable)
  run_session(${PREFIX}/portable/olvex ${PREFIX}/portable-home)
  expect_session_files(${PREFIX}/portable portable)
  if(EXISTS ${PREFIX}/portable-home/${user_data})
    list(APPEND missing "portable: wrote into the user's data directory")
  endif()
endif()

if(missing)
  string(JOIN "\n  " missing_text ${missing})
  message(FATAL_ERROR "Not as expected:\n  ${missing_text}")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "Everything installed")
