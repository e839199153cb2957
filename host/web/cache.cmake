# Initial cache of the browser build (emcmake cmake -C host/web/cache.cmake ...): the five
# programs and their host, and retrace-data, without the window, the native captures, the
# data generators, the tests and the benchmarks.
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(CMAKE_CXX_FLAGS "-fexceptions" CACHE STRING "C++ exceptions end a program (dos::exit)")
set(RETRACE_WINDOW OFF CACHE BOOL "")
set(RETRACE_TESTS OFF CACHE BOOL "")
set(RETRACE_BENCHMARKS OFF CACHE BOOL "")
set(RETRACE_SKIP_DIRS "assets/balls;assets/fontpreview;assets/objects;assets/pictures;fuzz;tests;bench" CACHE STRING "" FORCE)
