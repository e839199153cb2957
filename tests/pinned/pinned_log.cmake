# Runs one program headless in the show folder and compares the SHA-256 of its whole
# frame log with the pinned value.
#   cmake -DPROGRAM=<path> -DARGS=<list> -DEXPECTED=<sha256> -DLOG=<file> -P pinned_log.cmake
get_filename_component(show_dir "${PROGRAM}" DIRECTORY)
file(REMOVE "${LOG}")
execute_process(COMMAND "${PROGRAM}" --headless ${ARGS} --frame-log "${LOG}"
  WORKING_DIRECTORY "${show_dir}" RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}")
endif()
file(SHA256 "${LOG}" actual)
if(NOT actual STREQUAL EXPECTED)
  message(FATAL_ERROR "The frame log of ${PROGRAM} changed:\n  pinned ${EXPECTED}\n  now    ${actual}\n"
    "If the change is intended, see \"Changing what a program shows\" in the README.")
endif()
