# Every subsystem of the program is a static library made of the sources in its folder.
# Sources are globbed so that several subsystems can grow side by side without one shared list.
set(PULSORIA_SUBSYSTEMS "")

function(pulsoria_subsystem folder)
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h
       ${CMAKE_SOURCE_DIR}/${folder}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/core/main\\.cpp$")
  set(target pulsoria_${folder})
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${folder}_empty.cpp)
    file(WRITE ${stub} "// ${folder} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${target} STATIC ${sources})
  # Re-run moc whenever the folder gains or loses files: an existing build otherwise keeps the
  # moc output of the old file list and fails to link.
  set(source_list ${CMAKE_BINARY_DIR}/autogen-sources/${folder}.txt)
  string(REPLACE ";" "\n" listed "${sources}")
  file(CONFIGURE OUTPUT ${source_list} CONTENT "${listed}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${source_list})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_link_libraries(${target} PUBLIC lexora tastora
      Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Charts Qt6::Multimedia Qt6::PrintSupport
      PkgConfig::LIBZIP PkgConfig::LIBSODIUM PkgConfig::XKB CURL::libcurl)
  target_compile_definitions(${target} PUBLIC
      PULSORIA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PULSORIA_DATA_DIR="${PULSORIA_DATA_DIR}")
  set(PULSORIA_SUBSYSTEMS ${PULSORIA_SUBSYSTEMS} ${target} PARENT_SCOPE)
endfunction()

# The subsystems call each other freely (the main window opens every screen, every screen uses
# the core), so they link as one group of static libraries.
function(pulsoria_link_subsystems)
  foreach(target ${PULSORIA_SUBSYSTEMS})
    set(others ${PULSORIA_SUBSYSTEMS})
    list(REMOVE_ITEM others ${target})
    target_link_libraries(${target} PUBLIC ${others})
    set_target_properties(${target} PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)
  endforeach()
endfunction()
