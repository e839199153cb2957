# Installing and the Debian package: retrace and the parts' programs in bin, their data,
# the desktop entry, the icon and the manual page in share.
include(GNUInstallDirs)

set(retrace_programs retrace ${RETRACE_PARTS})
foreach(program ${retrace_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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

install(FILES ${PROJECT_SOURCE_DIR}/retrace/retrace.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The manual pages, written by the build from the option table and the parts list.
foreach(program ${retrace_programs})
  install(FILES ${CMAKE_BINARY_DIR}/man/${program}.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()

# The icon: the middle of a frame of marbles, made at build time from a headless run.
if(TARGET marbles AND TARGET make_icon)
  set(icon ${CMAKE_BINARY_DIR}/retrace.png)
  set(icon_frames ${CMAKE_BINARY_DIR}/icon-frames)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${icon_frames}
    COMMAND $<TARGET_FILE:marbles> --headless --start 16 --duration 0.02 --frames ${icon_frames}
    COMMAND ${CMAKE_COMMAND} -DFRAMES=${icon_frames} -DTOOL=$<TARGET_FILE:make_icon> -DICON=${icon}
            -P ${PROJECT_SOURCE_DIR}/cmake/make_icon.cmake
    WORKING_DIRECTORY ${RETRACE_SHOW_DIR}
    DEPENDS marbles make_icon balls_data
    COMMENT "Making the icon from a frame")
  add_custom_target(retrace_icon ALL DEPENDS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME retrace)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Retrace <retrace@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time graphics show on an emulated VGA PC")
set(CPACK_PACKAGE_DESCRIPTION
    "Five programs written for a VGA PC in Mode X, on an emulated PC, and a player that plays them in one window with pause, seek, frame steps and screenshots.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries the programs and the modules link, found by dpkg-shlibdeps (SDL2's through
# the window module); FFmpeg's by name too, since a build may load them only when recording.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libavcodec59 | libavcodec-extra59, libavformat59, libavutil57")
include(CPack)
