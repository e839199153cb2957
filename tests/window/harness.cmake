# The window harness (x_harness.cpp): watches programs in windows on a private X server.
# The window tests and the window benchmark both use it; whichever folder comes first
# defines it, once.
include_guard(GLOBAL)
find_package(X11 REQUIRED)
add_library(retrace_window_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/x_harness.cpp)
target_include_directories(retrace_window_harness PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(retrace_window_harness PUBLIC X11::X11)
# Seeing what a window draws needs the DAMAGE extension's library (libxdamage-dev).
if(TARGET X11::Xdamage)
  target_link_libraries(retrace_window_harness PUBLIC X11::Xdamage)
  target_compile_definitions(retrace_window_harness PRIVATE WINDOW_HARNESS_DAMAGE)
endif()
