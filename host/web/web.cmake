# The host of the browser build. Every program links retrace_host, so the link options
# here make each one an ASYNCIFY module that the page creates with RetraceProgram({...}).

set(RETRACE_WEB_DATA_DIR "${PROJECT_SOURCE_DIR}/build/show" CACHE PATH
    "A native build's show folder: the data files packaged with each program")
add_library(retrace_host STATIC)
foreach(file
  backend/backends.cpp capture/crc32_table.cpp capture/frame_log.cpp capture/output_descriptor.cpp
  capture/output_file.cpp capture/stale_parts.cpp player/controls.cpp base/ending.cpp options/option_table.cpp
  options/options.cpp
  run/run.cpp run/run_setup.cpp run/usage.cpp run/standard_streams.cpp base/stop_signals.cpp base/time_notation.cpp
  base/time_span.cpp web/backend.cpp web/clock.cpp web/keys.cpp web/platform.cpp)
  target_sources(retrace_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${file})
endforeach()
# One library of the layers' folders that the page uses (host/CMakeLists.txt keeps them
# apart and checks their order in the native build).
retrace_include_root(retrace_host PUBLIC host/base host/keys.h host/capture host/backend host/options host/player
  host/run host/web)
target_link_libraries(retrace_host PUBLIC retrace_pc retrace_parts retrace_key_table)
target_compile_definitions(retrace_host PRIVATE RETRACE_VERSION="${PROJECT_VERSION}" RETRACE_WEB)

set(library ${CMAKE_CURRENT_SOURCE_DIR}/web/retrace_library.js)
target_link_options(retrace_host INTERFACE
  -fexceptions                       # dos::exit and the host end a program by throwing
  -sASYNCIFY
  -sASYNCIFY_IMPORTS=retrace_yield_to_browser,retrace_wait_for_page
  -sASYNCIFY_STACK_SIZE=65536        # the program's whole call stack is saved at each wait
  -sMODULARIZE
  -sEXPORT_NAME=RetraceProgram
  -sEXPORTED_RUNTIME_METHODS=FS,ccall  # the page reads the frame log from the file system
  # The one time notation (host/base/time_notation.h), for the page, e.g.
  # Module.ccall('retrace_parse_time', 'number', ['string', 'number', 'number'], ['1:10.5', 0, 0]).
  # sbrk: where the heap ends, the end of what a snapshot holds (web/retrace_library.js).
  -sEXPORTED_FUNCTIONS=_main,_sbrk,_retrace_parse_time,_retrace_time_part_length,_retrace_format_time,_retrace_time_text
  -sALLOW_MEMORY_GROWTH
  -sENVIRONMENT=web,worker           # the page's snapshots are made in a worker
  "SHELL:--js-library ${library}")

# Each program gets the data files parts.json names for it, at the root of its file system
# (its current folder). $<TARGET_PROPERTY:NAME> is the program being linked.
foreach(program ${RETRACE_PARTS})
  foreach(file ${RETRACE_PART_${program}_DATA})
    target_link_options(retrace_host INTERFACE
      "$<$<STREQUAL:$<TARGET_PROPERTY:NAME>,${program}>:--preload-file=${RETRACE_WEB_DATA_DIR}/${file}@/${file}>")
  endforeach()
endforeach()

# The one time notation alone, for the page before any program is loaded (web/time-notation.js
# reads an address with it and writes the page's times): a standalone module of 20 KB that
# imports nothing but the exit a failed assertion would take (and so is built without the
# programs' exceptions, which would need the JavaScript of their runtime).
add_executable(time-notation ${CMAKE_CURRENT_SOURCE_DIR}/base/time_notation.cpp)
target_include_directories(time-notation PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(time-notation PROPERTIES SUFFIX .wasm RUNTIME_OUTPUT_DIRECTORY ${RETRACE_SHOW_DIR})
target_compile_options(time-notation PRIVATE -Os -sDISABLE_EXCEPTION_CATCHING=1)
target_link_options(time-notation PRIVATE -Os -sDISABLE_EXCEPTION_CATCHING=1 -sSTANDALONE_WASM --no-entry
  -sEXPORTED_FUNCTIONS=_retrace_parse_time,_retrace_format_time,_malloc,_free)
