# Installing and the Debian package, laid out as Debian lays out a game: the programs in
# games/, their modules in lib/retrace/ and their data in share/retrace/ (which a program
# finds from its own folder as ../lib/retrace and ../share/retrace), the manuals in
# section 6, the desktop entry, the icons and the software centre's metainfo in share/.
include(GNUInstallDirs)

set(RETRACE_MAINTAINER "Retrace developers <retrace@example.org>" CACHE STRING
    "The package's maintainer, as NAME <ADDRESS>")
set(RETRACE_HOMEPAGE "https://retrace.example.org/" CACHE STRING
    "Where the show's page is served, ending in /; the software centre's screenshots are its media/ pictures (docs/media)")
set(RETRACE_APP_ID "org.example.retrace" CACHE STRING "The show's reverse-DNS id in software centres")
if(NOT RETRACE_MAINTAINER MATCHES "^[^<>@]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ .]+>$")
  message(FATAL_ERROR "RETRACE_MAINTAINER must read NAME <USER@HOST.DOMAIN>, not '${RETRACE_MAINTAINER}'")
endif()
if(NOT RETRACE_HOMEPAGE MATCHES "^https?://[^ ]+/$")
  message(FATAL_ERROR "RETRACE_HOMEPAGE must be an http(s) address ending in /, not '${RETRACE_HOMEPAGE}'")
endif()
if(NOT RETRACE_APP_ID MATCHES "^[a-z][a-z0-9]*(\\.[a-z][a-z0-9_]*)+$")
  message(FATAL_ERROR "RETRACE_APP_ID must be a reverse-DNS name such as org.example.retrace, not '${RETRACE_APP_ID}'")
endif()
# This version's release, for the changelog, the manuals and the metainfo.
set(RETRACE_RELEASE_DATE 2027-01-01)
set(RETRACE_RELEASE_DATE_RFC2822 "Fri, 01 Jan 2027 00:00:00 +0000")

set(RETRACE_GAMES_DIR games)
set(retrace_programs retrace ${RETRACE_PARTS})
foreach(program ${retrace_programs} retrace-data)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${RETRACE_GAMES_DIR})
  endif()
endforeach()

# The modules loaded at run time, where a program looks for them: ../lib/retrace from its
# folder (the window's when a window opens, the video's when a run records).
foreach(module retrace_window retrace_video)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION lib/retrace)
  endif()
endforeach()

# The data files the build wrote into the show folder.
install(DIRECTORY ${RETRACE_SHOW_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/retrace
        FILES_MATCHING PATTERN "*.tsl" PATTERN "*.dot" PATTERN "*.pcx"
        PATTERN ".retrace-*" EXCLUDE)

# The manual pages, the changelog, the copyright and the metainfo (packaging/).
add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)

# The icon: the middle of a frame of marbles, made at build time from a headless run, in
# the sizes desktops and software centres ask for.
if(TARGET marbles AND TARGET make_icon)
  set(icon_sides 16 22 24 32 48 64 128 256)
  string(REPLACE ";" "," icon_sides_text "${icon_sides}")
  set(icons ${CMAKE_BINARY_DIR}/icons)
  set(icon_files)
  foreach(side ${icon_sides})
    list(APPEND icon_files ${icons}/${side}x${side}/apps/retrace.png)
  endforeach()
  set(icon_frames ${CMAKE_BINARY_DIR}/icon-frames)
  add_custom_command(OUTPUT ${icon_files}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${icon_frames}
    COMMAND $<TARGET_FILE:marbles> --headless --start 16 --duration 0.02 --frames ${icon_frames}
    COMMAND ${CMAKE_COMMAND} -DFRAMES=${icon_frames} -DTOOL=$<TARGET_FILE:make_icon> -DICONS=${icons}
            -DSIDES=${icon_sides_text} -P ${PROJECT_SOURCE_DIR}/cmake/make_icon.cmake
    WORKING_DIRECTORY ${RETRACE_SHOW_DIR}
    DEPENDS marbles make_icon balls_data ${PROJECT_SOURCE_DIR}/cmake/make_icon.cmake
    COMMENT "Making the icons from a frame")
  add_custom_target(retrace_icon ALL DEPENDS ${icon_files})
  install(DIRECTORY ${icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME retrace)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${RETRACE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${RETRACE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time graphics show on an emulated VGA PC")
set(CPACK_PACKAGE_DESCRIPTION
    "Five programs written for a VGA PC in Mode X (320 x 240, 256 colours, paced
by the vertical retrace), played on an emulated PC that behaves like that
machine to the last pixel, and a player that plays them in one window with
pause, seek, frame steps and screenshots. Every run can be recorded to a video.

The converter retrace-data brings one's own models, pictures and point clouds
to the show.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the programs and the modules link, found by dpkg-shlibdeps (SDL2's through
# the window module); FFmpeg's by name too, since a build may load them only when recording.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libavcodec59 | libavcodec-extra59, libavformat59, libavutil57")
# The modules are private to the programs (dlopen'ed by path), so the package needs no
# ldconfig scripts, which CPack writes for any library below /usr/lib: they come out again.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_without_ldconfig.cmake)
include(CPack)
