# A folder is a target: these functions take their sources from the folder, so no list of files is kept by hand.

# zorvan_library(NAME [EXCLUDE regex] [LIBRARIES ...])
# A library of the sources in and below the current folder, but for those whose path matches EXCLUDE.
function(zorvan_library name)
    cmake_parse_arguments(arg "" "EXCLUDE" "LIBRARIES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
    if(arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX ${arg_EXCLUDE})
    endif()
    if(sources)
        add_library(${name} STATIC ${sources})
        set(scope PUBLIC)
    else()
        add_library(${name} INTERFACE)
        set(scope INTERFACE)
    endif()
    target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} ${scope} ${arg_LIBRARIES})
endfunction()

# zorvan_program(NAME EXECUTABLE [LIBRARIES ...])
# The program EXECUTABLE of the current folder. All but main.cpp is the library NAME, which the tests link too.
function(zorvan_program name executable)
    zorvan_library(${name} EXCLUDE ^main.cpp$ ${ARGN})
    add_executable(${executable} main.cpp)
    target_link_libraries(${executable} PRIVATE ${name})
endfunction()

# zorvan_tests(NAME LABEL label FOLDERS ... [EXCLUDE regex] [LIBRARIES ...])
# The GoogleTest program NAME_tests of the sources in and below FOLDERS; CTest knows each test under LABEL.
function(zorvan_tests name)
    cmake_parse_arguments(arg "" "LABEL;EXCLUDE" "FOLDERS;LIBRARIES" ${ARGN})
    list(TRANSFORM arg_FOLDERS APPEND /*.cpp OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${patterns})
    if(arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX ${arg_EXCLUDE})
    endif()
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources})
    set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    target_link_libraries(${name}_tests PRIVATE ${arg_LIBRARIES} test_support GTest::gtest_main)
    # Test code is many times quicker to compile unoptimised, and what it tests is optimised all the same.
    target_compile_options(${name}_tests PRIVATE -O0)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS ${arg_LABEL} TIMEOUT 600)
endfunction()
