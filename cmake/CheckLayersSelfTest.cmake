# Shows that CheckLayers.cmake catches what it is there for: it runs the check
# on a copy of the olvex tree, once clean and once per planted fault, and
# fails unless the clean copy passes and every fault is reported by file.
#   cmake -DOLVEX_DIR=<source>/olvex -DQT_WIDGETS_DIR=<dir> -DWORK_DIR=<scratch> -P CheckLayersSelfTest.cmake

cmake_minimum_required(VERSION 3.22)

set(checker ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)
set(copy ${WORK_DIR}/olvex)

function(run_check out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DOLVEX_DIR=${copy} -DQT_WIDGETS_DIR=${QT_WIDGETS_DIR} -P ${checker}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${copy})
file(COPY ${OLVEX_DIR}/ DESTINATION ${copy} PATTERN "tests" EXCLUDE)
run_check(result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The check fails on the unchanged tree:\n${output}")
endif()

# Each fault: the file it is planted in, the line appended, and the file
# named in the report. Core files of folders that also hold windows first.
set(faults
    "probe/ProbeLink.cpp|#include <QWidget>"
    "terminal/VtScreen.h|#include \"widgets/Placement.h\""
    "shell/IniFile.cpp|#include \"terminal/TerminalView.h\""
    "probe/CommandSteps.cpp|#include \"probe/car0.h\""
    "comms/ComPort.h|#include <QtWidgets/QLabel>")
foreach(fault IN LISTS faults)
  string(REPLACE "|" ";" parts "${fault}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  file(READ ${copy}/${file} original)
  file(APPEND ${copy}/${file} "${line}\n")
  run_check(result output)
  file(WRITE ${copy}/${file} "${original}")
  if(result EQUAL 0 OR NOT output MATCHES "${file}")
    message(FATAL_ERROR "The check let through ${line} in ${file}:\n${output}")
  endif()
endforeach()

file(WRITE ${copy}/comms/Stray.cpp "")
run_check(result output)
if(result EQUAL 0 OR NOT output MATCHES "comms/Stray.cpp: belongs to no library")
  message(FATAL_ERROR "The check let through a file of no library:\n${output}")
endif()
file(REMOVE_RECURSE ${copy})
message(STATUS "The layering check reports every planted fault")
