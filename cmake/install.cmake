# `cmake --install`: the usual Linux layout under the prefix.
#   bin/vellmora-demo                       launcher: runs the program from its content folder
#   libexec/vellmora-demo/vellmora-demo     the program, with any helper executable it starts
#   share/vellmora-demo/Content/            effects and colour maps
#   share/applications/vellmora-demo.desktop, share/icons/hicolor/*/apps/vellmora-demo.*
# VELLMORA_INSTALL_PROGRAM_DIR and VELLMORA_INSTALL_CONTENT_DIR are set before the folders are
# added, so a folder can install its helper next to the program.
if(NOT TARGET vellmora-demo)
  return()
endif()

set(VELLMORA_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS vellmora-demo RUNTIME DESTINATION ${VELLMORA_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Content DESTINATION ${VELLMORA_INSTALL_CONTENT_DIR})

# The launcher finds both folders relative to itself, so the installed tree can be moved.
file(RELATIVE_PATH VELLMORA_LAUNCHER_TO_CONTENT
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${VELLMORA_INSTALL_CONTENT_DIR})
file(RELATIVE_PATH VELLMORA_LAUNCHER_TO_PROGRAM
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${VELLMORA_INSTALL_PROGRAM_DIR})
configure_file(${VELLMORA_PACKAGING}/vellmora-demo.in ${CMAKE_BINARY_DIR}/packaging/vellmora-demo @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/vellmora-demo DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry names the launcher by its full path under the prefix given at install time
# (`cmake --install --prefix`), without DESTDIR, so it works whether or not bin/ is on PATH.
install(CODE "
  set(VELLMORA_DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vellmora-demo\")
  if(VELLMORA_DESKTOP_EXEC MATCHES \" \")
    set(VELLMORA_DESKTOP_EXEC \"\\\"\${VELLMORA_DESKTOP_EXEC}\\\"\")
  endif()
  configure_file(${VELLMORA_PACKAGING}/vellmora-demo.desktop.in ${CMAKE_BINARY_DIR}/packaging/vellmora-demo.desktop @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/packaging/vellmora-demo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(VELLMORA_ICONS ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${VELLMORA_PACKAGING}/icons/vellmora-demo.svg DESTINATION ${VELLMORA_ICONS}/scalable/apps)
foreach(size 48 256)
  install(FILES ${VELLMORA_PACKAGING}/icons/vellmora-demo-${size}.png
    DESTINATION ${VELLMORA_ICONS}/${size}x${size}/apps RENAME vellmora-demo.png)
endforeach()
