# Every folder of the program is a static library made of the sources in its folder and its
# rooms (subfolders), linked with the libraries of the folders it may include (cmake/layers.txt)
# and nothing else.
# Sources are globbed so that several subsystems can grow side by side without one shared list.

# PULSORIA_LAYERS: the folders of the table; PULSORIA_LAYER_<folder>: the folders <folder> may
# include, read from cmake/layers.txt.
set(PULSORIA_LAYERS "")
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/layers.txt layer_lines REGEX "^[a-z]+:")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
foreach(line ${layer_lines})
  string(REGEX MATCH "^([a-z]+):(.*)$" matched "${line}")
  string(STRIP "${CMAKE_MATCH_2}" below)
  separate_arguments(below UNIX_COMMAND "${below}")
  set(PULSORIA_LAYER_${CMAKE_MATCH_1} ${below})
  list(APPEND PULSORIA_LAYERS ${CMAKE_MATCH_1})
endforeach()

# The library a folder builds: the two shared libraries have names of their own.
function(pulsoria_library_of folder result)
  if(folder STREQUAL "keyboard")
    set(${result} tastora PARENT_SCOPE)
  elseif(folder STREQUAL "localisation")
    set(${result} lexora PARENT_SCOPE)
  else()
    set(${result} pulsoria_${folder} PARENT_SCOPE)
  endif()
endfunction()

#   pulsoria_layer(<folder> [LIBRARIES <outside libraries its sources use>])
function(pulsoria_layer folder)
  cmake_parse_arguments(layer "" "" "LIBRARIES" ${ARGN})
  if(NOT folder IN_LIST PULSORIA_LAYERS)
    message(FATAL_ERROR "cmake/layers.txt has no row for ${folder}/")
  endif()
  # A folder's rooms (db/server/, db/outside/) are part of its library.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h
       ${CMAKE_SOURCE_DIR}/${folder}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$")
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
  # Ninja takes that dependency as order-only, so a changed list also drops the autogen stamp.
  if(EXISTS ${source_list})
    file(READ ${source_list} previous)
    if(NOT previous STREQUAL "${listed}\n")
      file(REMOVE ${CMAKE_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
  endif()
  file(CONFIGURE OUTPUT ${source_list} CONTENT "${listed}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${source_list})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set(below "")
  foreach(allowed ${PULSORIA_LAYER_${folder}})
    pulsoria_library_of(${allowed} library)
    list(APPEND below ${library})
  endforeach()
  target_link_libraries(${target} PUBLIC ${below} Qt6::Core ${layer_LIBRARIES})
endfunction()
