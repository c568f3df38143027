# Tests and benchmarks (and only they) know where the source and the build keep their files;
# the program and its libraries find the program folder from where the program runs.
function(pulsoria_build_paths target)
  target_compile_definitions(${target} PRIVATE
      PULSORIA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PULSORIA_DATA_DIR="${PULSORIA_DATA_DIR}")
endfunction()

# Test and benchmark executables leave the debug sections out (function names stay): each links
# the whole program, and with them every test carried its own 140 MB copy, 8 GB for the tests
# alone. The program and its libraries keep theirs.
function(pulsoria_without_debug_sections target)
  target_link_options(${target} PRIVATE LINKER:--strip-debug)
endfunction()

# One test executable per tests/<folder>/test_<name>.cpp, linked against the whole program
# (tests may include any folder).
function(pulsoria_folder_tests folder)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    set(target ${folder}_${name})
    add_executable(${target} ${source} ${support})
    target_link_libraries(${target} PRIVATE pulsoria_app Qt6::Test)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                               ${CMAKE_SOURCE_DIR}/tests)
    pulsoria_build_paths(${target})
    pulsoria_without_debug_sections(${target})
    target_compile_definitions(${target} PRIVATE
        PULSORIA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
    # tests/qt-rows has Qt Test write its results of every row where scripts/test --ci reads them.
    add_test(NAME ${target} COMMAND ${CMAKE_SOURCE_DIR}/tests/qt-rows ${target} $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
        LABELS ${folder} TIMEOUT 300)
  endforeach()
endfunction()
