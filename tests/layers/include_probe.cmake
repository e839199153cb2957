# Compiles one line, #include "HEADER", with the include directories that a host library's
# own sources compile with, and checks that it builds (EXPECT=builds) or that it is refused
# for want of that very header (EXPECT=refused).
#   cmake -DCOMPILER=<c++> -DINCLUDES=<file, a directory a line> -DHEADER=<header>
#         -DEXPECT=builds|refused -DSOURCE=<file to write> -P include_probe.cmake
file(STRINGS "${INCLUDES}" directories)
set(flags)
foreach(directory ${directories})
  list(APPEND flags "-I${directory}")
endforeach()
file(WRITE "${SOURCE}" "#include \"${HEADER}\"\n")
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only ${flags} "${SOURCE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "builds")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADER} should build here and does not:\n${output}")
  endif()
elseif(EXPECT STREQUAL "refused")
  if(status EQUAL 0)
    message(FATAL_ERROR "${HEADER} is a higher layer's header, yet it builds here")
  endif()
  # Refused because the header is not on the path (GCC's and Clang's words), not for another fault.
  string(FIND "${output}" "${HEADER}" named)
  if(named EQUAL -1 OR NOT output MATCHES "No such file or directory|file not found")
    message(FATAL_ERROR "${HEADER} fails here, but not for want of the header:\n${output}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is builds or refused, not '${EXPECT}'")
endif()
