# The tool for the page: the same commands and core, with the page's own readers in place
# of the import libraries (models: our OBJ and glTF readers; pictures: decoded by the
# browser, handed over as PAM). The page creates a fresh RetraceData({...}) for each
# conversion, writes the dropped files into its file system and calls its main.
add_library(retrace_data_lib STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/arguments.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ball_commands.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/binary_io.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/check_command.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/commands.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/object_commands.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/own_model_import.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/picture_commands.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/web/command_list.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/web/image_decode_web.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/web/model_import_web.cpp)
target_link_libraries(retrace_data_lib PUBLIC retrace_data_core PRIVATE retrace_data_readers)
target_compile_definitions(retrace_data_lib PRIVATE RETRACE_VERSION="${PROJECT_VERSION}")

add_executable(retrace-data ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(retrace-data PRIVATE retrace_data_lib)
set_target_properties(retrace-data PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RETRACE_SHOW_DIR})
target_link_options(retrace-data PRIVATE
  -fexceptions
  -sMODULARIZE
  -sEXPORT_NAME=RetraceData
  -sINVOKE_RUN=0                            # the page calls main with the command's arguments
  -sEXPORTED_RUNTIME_METHODS=FS,callMain
  -sALLOW_MEMORY_GROWTH
  -sENVIRONMENT=web,worker)
