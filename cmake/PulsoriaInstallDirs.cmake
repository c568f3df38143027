# Where an installation puts things (GNU install directories). The libraries of the program are
# private: they go to a folder of their own below the multiarch library folder, where only the
# program (by its RUNPATH) looks for them, whatever the prefix.
#
#   PULSORIA_INSTALL_PRIVATE_LIBDIR  lib/<multiarch>/pulsoria: tastora, lexora and plug-ins
#   PULSORIA_INSTALL_PLUGINDIR       lib/<multiarch>/pulsoria/plugins: libraries loaded at run time
#   PULSORIA_INSTALL_DATADIR         share/pulsoria: the program folder (databases, settings, audio)
#   PULSORIA_DATA_FROM_PROGRAM       the program folder seen from the program's folder (../share/pulsoria)
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CMAKE_INSTALL_LIBDIR)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)

set(PULSORIA_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/pulsoria)
set(PULSORIA_INSTALL_PLUGINDIR ${PULSORIA_INSTALL_PRIVATE_LIBDIR}/plugins)
set(PULSORIA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/pulsoria)
file(RELATIVE_PATH PULSORIA_DATA_FROM_PROGRAM
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/pulsoria)
file(RELATIVE_PATH PULSORIA_PRIVATE_LIBS_FROM_PROGRAM
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${PULSORIA_INSTALL_PRIVATE_LIBDIR})

# The reverse-DNS name of the program on the desktop: desktop entry, metainfo, icon and the
# desktop file name the windows announce.
set(PULSORIA_APP_ID org.pulsoria.Pulsoria)
