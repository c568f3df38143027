# What `cmake --install` lays down (directories: cmake/PulsoriaInstallDirs.cmake):
#   bin/pulsoria                        RUNPATH: its private library folder, relative to itself
#   lib/<multiarch>/pulsoria/           libtastora.so, liblexora.so (RUNPATH $ORIGIN), plug-ins/
#   lib/<multiarch>/pulsoria/plugins/   the plug-ins, and pulsoria-jet-reader, the Access reader's
#                                       helper program, which the jet plug-in finds beside itself
#   share/pulsoria/                     the program folder (data/CMakeLists.txt)
#   share/applications/<id>.desktop, share/metainfo/<id>.metainfo.xml,
#   share/icons/hicolor/{scalable,NxN}/apps/<id>.{svg,png}, share/man/man1/pulsoria.1
# The desktop files are in data/desktop/; the PNG icons are drawn from the SVG at build time.

set_target_properties(pulsoria PROPERTIES
    INSTALL_RPATH "$ORIGIN/${PULSORIA_PRIVATE_LIBS_FROM_PROGRAM}")
# lexora needs tastora, which sits beside it.
set_target_properties(tastora lexora PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS pulsoria RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tastora lexora LIBRARY DESTINATION ${PULSORIA_INSTALL_PRIVATE_LIBDIR})
# The plug-ins (MODULE libraries loaded with QPluginLoader) install into
# PULSORIA_INSTALL_PLUGINDIR (plugins/CMakeLists.txt); they link only system libraries. The jet
# plug-in's helper program goes beside them; it too links only system libraries.
install(TARGETS pulsoria-jet-reader RUNTIME DESTINATION ${PULSORIA_INSTALL_PLUGINDIR})

set(desktop_source ${CMAKE_SOURCE_DIR}/data/desktop)
set(desktop_build ${CMAKE_BINARY_DIR}/desktop)
target_compile_definitions(pulsoria PRIVATE PULSORIA_APP_ID="${PULSORIA_APP_ID}")

configure_file(${desktop_source}/pulsoria.desktop.in ${desktop_build}/${PULSORIA_APP_ID}.desktop @ONLY)
configure_file(${desktop_source}/pulsoria.metainfo.xml.in
               ${desktop_build}/${PULSORIA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${desktop_build}/${PULSORIA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_build}/${PULSORIA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_source}/pulsoria.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icon: the SVG as drawn, and PNGs of the usual sizes rendered from it. The program carries
# the PNGs too, for its windows' icon.
find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert REQUIRED)
set(icon_svg ${desktop_source}/pulsoria.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PULSORIA_APP_ID}.svg)
set(icon_pngs "")
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${desktop_build}/icons/${size}/pulsoria.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_build}/icons/${size}
    COMMAND ${RSVG_CONVERT_EXECUTABLE} --width ${size} --height ${size} --format png
            --output ${png}.building ${icon_svg}
    COMMAND ${CMAKE_COMMAND} -E rename ${png}.building ${png}
    DEPENDS ${icon_svg}
    COMMENT "Drawing the ${size} px icon"
    VERBATIM)
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${PULSORIA_APP_ID}.png)
  list(APPEND icon_pngs ${png})
endforeach()
qt_add_resources(pulsoria pulsoria_icons PREFIX /icons BASE ${desktop_build}/icons FILES ${icon_pngs})

# The program folder is looked for from the program's own folder (db/ProgramFolder.cpp).
set_property(SOURCE ${CMAKE_SOURCE_DIR}/db/ProgramFolder.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS PULSORIA_DATA_FROM_PROGRAM="${PULSORIA_DATA_FROM_PROGRAM}")
