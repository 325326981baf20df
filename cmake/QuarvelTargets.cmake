# Helpers that keep every folder's CMakeLists short and alike.

set(QUARVEL_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# Qt makes every target position-independent. Our libraries are static, so
# none of their functions is ever replaced at load time: the compiler may
# then inline the small ones into each other as it would in a program.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(QUARVEL_CODEGEN -fno-semantic-interposition)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/QuarvelPch.cmake)

# quarvel_library(<name> SOURCES ... LINKS ...)
# One static library per folder; the folder above src/ is the include root.
function(quarvel_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${QUARVEL_WARNINGS} ${QUARVEL_CODEGEN})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    quarvel_use_pch(${name} qv_pch_lib)
endfunction()

set(QUARVEL_TEST_OPT $<$<NOT:$<CONFIG:Debug>>:-O1>)

# quarvel_test(<name> SOURCES ... LINKS ...)
# One GoogleTest executable; every test runs under Qt's offscreen platform.
#
# A test program's sources share their heavy headers (GoogleTest, Qt
# widgets): they are compiled as one unit, which parses and instantiates
# those once per program instead of once per source. The unit includes its
# sources by paths relative to the source root, so that ccache (whose base
# directory is the source root) reuses it from a checkout in another folder;
# CMake's own unity files name them by absolute paths. A source that takes
# its own moc output (#include "X.moc") is compiled on its own.
function(quarvel_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    set(unit_lines "// Made by quarvel_test: every source of ${name} in one unit.\n")
    foreach(src IN LISTS ARG_SOURCES)
        get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(STRINGS ${path} moc_includes REGEX "^#include \".*\\.moc\"")
        if(NOT moc_includes)
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
            string(APPEND unit_lines "#include \"${relative}\"\n")
            set_source_files_properties(${path} PROPERTIES HEADER_FILE_ONLY ON)
        endif()
    endforeach()
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_unit.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "${unit_lines}" @ONLY)
    add_executable(${name} ${unit} ${ARG_SOURCES})
    # Test sources are half the compile time of the tree and run little code
    # of their own (what they test is in the libraries, built as configured):
    # -O1 compiles them in about half the time of -O2.
    # -Wno-subobject-linkage: gcc takes the included sources for headers and
    # would warn of every fixture in an anonymous namespace.
    target_compile_options(${name} PRIVATE ${QUARVEL_WARNINGS} -Wno-subobject-linkage ${QUARVEL_TEST_OPT})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} qv_testmain GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        QUARVEL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
    quarvel_use_pch(${name} qv_pch_test)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# quarvel_bench(<name> SOURCES ... LINKS ...)
function(quarvel_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${QUARVEL_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
    quarvel_use_pch(${name} qv_pch_exe)
endfunction()

# Adds every immediate subfolder of the current folder that has a
# CMakeLists.txt, so that a new library or test folder joins the build by
# existing.
function(quarvel_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# The sources of a folder: every .cpp file in it (headers are found by moc
# through the sources that include them).
function(quarvel_folder_sources out)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(SORT sources)
    set(${out} ${sources} PARENT_SCOPE)
endfunction()
