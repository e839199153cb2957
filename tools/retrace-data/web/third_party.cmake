# The libraries the converter's core uses, for the browser build: Debian ships them only
# compiled for the machine, so they are built here from Debian's own source packages, which
# scripts/build-web.sh fetches with `apt-get source` into RETRACE_WEB_THIRD_PARTY_DIR.
set(RETRACE_WEB_THIRD_PARTY_DIR "" CACHE PATH
    "Debian's source packages of libimagequant, meshoptimizer and nlohmann-json, unpacked")
if(NOT IS_DIRECTORY "${RETRACE_WEB_THIRD_PARTY_DIR}")
  message(FATAL_ERROR "The browser build of retrace-data needs RETRACE_WEB_THIRD_PARTY_DIR (scripts/build-web.sh sets it)")
endif()

function(retrace_find_source_package var pattern)
  file(GLOB found LIST_DIRECTORIES true "${RETRACE_WEB_THIRD_PARTY_DIR}/${pattern}")
  list(FILTER found EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
  if(NOT found)
    message(FATAL_ERROR "No ${pattern} in ${RETRACE_WEB_THIRD_PARTY_DIR} (scripts/build-web.sh fetches it)")
  endif()
  list(GET found 0 first)
  set(${var} ${first} PARENT_SCOPE)
endfunction()

retrace_find_source_package(imagequant_dir "libimagequant-*")
add_library(retrace_imagequant STATIC
  ${imagequant_dir}/blur.c
  ${imagequant_dir}/kmeans.c
  ${imagequant_dir}/libimagequant.c
  ${imagequant_dir}/mediancut.c
  ${imagequant_dir}/mempool.c
  ${imagequant_dir}/nearest.c
  ${imagequant_dir}/pam.c)
target_include_directories(retrace_imagequant SYSTEM PUBLIC ${imagequant_dir})
target_compile_options(retrace_imagequant PRIVATE -w)  # its warnings are not ours to fix

retrace_find_source_package(meshoptimizer_dir "meshoptimizer-*")
file(GLOB meshoptimizer_sources ${meshoptimizer_dir}/src/*.cpp)
add_library(retrace_meshoptimizer STATIC ${meshoptimizer_sources})
target_include_directories(retrace_meshoptimizer SYSTEM PUBLIC ${meshoptimizer_dir}/src)
target_compile_options(retrace_meshoptimizer PRIVATE -w)
add_library(meshoptimizer::meshoptimizer ALIAS retrace_meshoptimizer)

retrace_find_source_package(json_dir "nlohmann-json3-*")
add_library(retrace_nlohmann_json INTERFACE)
target_include_directories(retrace_nlohmann_json SYSTEM INTERFACE ${json_dir}/single_include)
add_library(nlohmann_json::nlohmann_json ALIAS retrace_nlohmann_json)
