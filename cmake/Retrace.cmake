# retrace_program(<name> SOURCES <files...>)
#   Builds the program's code as the library <name>_program (so tests can link it) and the
#   executable <name> from <name>/entry.cpp into the show folder.
function(retrace_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name}_program STATIC ${ARG_SOURCES})
  retrace_include_root(${name}_program PUBLIC ${name})
  target_link_libraries(${name}_program PUBLIC retrace_common retrace_pc)
  # The entry file is the top of the program: it alone meets the host.
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/entry.cpp)
  target_link_libraries(${name} PRIVATE ${name}_program retrace_host)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RETRACE_SHOW_DIR})
endfunction()

# retrace_data(<target> GENERATOR <exe-target> PART <part>)
#   Runs the generator at build time as `<generator> <show folder>`; it writes the data
#   files parts.json lists for the part into the show folder.
function(retrace_data target)
  cmake_parse_arguments(ARG "" "GENERATOR;PART" "" ${ARGN})
  if(NOT ARG_PART IN_LIST RETRACE_PARTS OR NOT RETRACE_PART_${ARG_PART}_DATA)
    message(FATAL_ERROR "retrace_data(${target}): parts.json lists no data files of a part \"${ARG_PART}\"")
  endif()
  set(outputs)
  foreach(f ${RETRACE_PART_${ARG_PART}_DATA})
    list(APPEND outputs ${RETRACE_SHOW_DIR}/${f})
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND $<TARGET_FILE:${ARG_GENERATOR}> ${RETRACE_SHOW_DIR}
    DEPENDS ${ARG_GENERATOR}
    COMMENT "Writing the data files of ${ARG_PART}")
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# retrace_test(<name> SOURCES <files...> LIBS <libraries...> [ENVIRONMENT <VAR=value...>]
#              [BUSY_MACHINE])
#   A GoogleTest executable registered with CTest. RETRACE_SHOW_DIR tells whole-program
#   tests where the programs and data files are. BUSY_MACHINE: its tests load the machine
#   on purpose (tests/support/busy_machine.h), one at a time, so that the load is what
#   they say it is.
function(retrace_test name)
  cmake_parse_arguments(ARG "BUSY_MACHINE" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    RETRACE_SHOW_DIR="${RETRACE_SHOW_DIR}"
    RETRACE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    RETRACE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(properties TIMEOUT 900)
  if(ARG_BUSY_MACHINE)
    list(APPEND properties RESOURCE_LOCK busy_machine)
  endif()
  if(ARG_ENVIRONMENT)
    # The test runs under `cmake -E env`: gtest_discover_tests cannot pass a property that
    # holds a list of several variables.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${ARG_ENVIRONMENT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# retrace_add_subfolders()
#   Adds every subfolder of the current folder that has a CMakeLists.txt, except those
#   named in RETRACE_SKIP_DIRS.
function(retrace_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${child})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT relative IN_LIST RETRACE_SKIP_DIRS)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# retrace_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <folders...>)
#   Gives <target> an include root that holds only the named source folders (as links),
#   so that its files reach their own folders' headers and, through the libraries the
#   target links, those of the layers below: never a layer above. An include of a higher
#   layer's header does not build.
function(retrace_include_root target scope)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  # Made anew at each configure, so that a link an earlier layout left (a whole parent
  # folder) exposes nothing the target no longer names. The links are removed, never followed.
  get_property(made GLOBAL PROPERTY RETRACE_INCLUDE_ROOT_${target})
  if(NOT made)
    file(REMOVE_RECURSE ${root})
    set_property(GLOBAL PROPERTY RETRACE_INCLUDE_ROOT_${target} TRUE)
  endif()
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
