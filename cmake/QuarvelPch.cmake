# Precompiled headers: the standard and Qt headers that nearly every
# translation unit parses (cmake/pch/) are compiled once per kind of target
# instead of once per file.
# A precompiled header is only used with the flags it was made with, so there
# is one per kind: static libraries (-fPIC and the libraries' code-generation
# flags), programs (-fPIE) and test programs (which add the test framework).
# Each target reuses the one of its kind; -Winvalid-pch reports a target whose
# flags drift apart from its kind's.

# Off: measured on the dataset library with ccache off, it saved nothing
# worth its risk (our own code, not the Qt headers, takes the compile time);
# -DQUARVEL_PCH=ON turns it on.
option(QUARVEL_PCH "Use precompiled headers (GCC)" OFF)
if(QUARVEL_PCH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(QUARVEL_PCH OFF)
endif()

set(QUARVEL_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# The headers are named in angle brackets, found through an include folder:
# the generated header then holds no absolute path, so a clone in another
# folder hits ccache for the precompiled header and for every file using it.
function(quarvel_make_pch kind)
    if(TARGET ${kind})
        return()
    endif()
    if(kind STREQUAL "qv_pch_lib")
        add_library(${kind} STATIC EXCLUDE_FROM_ALL ${QUARVEL_PCH_DIR}/PchAnchor.cpp)
        target_compile_options(${kind} PRIVATE ${QUARVEL_WARNINGS} ${QUARVEL_CODEGEN})
        target_link_libraries(${kind} PRIVATE Qt6::Widgets)
        target_precompile_headers(${kind} PRIVATE <QuarvelPch.h>)
    elseif(kind STREQUAL "qv_pch_exe")
        add_executable(${kind} EXCLUDE_FROM_ALL ${QUARVEL_PCH_DIR}/PchMain.cpp)
        target_compile_options(${kind} PRIVATE ${QUARVEL_WARNINGS})
        target_link_libraries(${kind} PRIVATE Qt6::Widgets)
        target_precompile_headers(${kind} PRIVATE <QuarvelPch.h>)
    else()
        add_executable(${kind} EXCLUDE_FROM_ALL ${QUARVEL_PCH_DIR}/PchMain.cpp)
        target_compile_options(${kind} PRIVATE ${QUARVEL_WARNINGS} ${QUARVEL_TEST_OPT})
        target_link_libraries(${kind} PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
        target_precompile_headers(${kind} PRIVATE <QuarvelTestPch.h>)
    endif()
    target_include_directories(${kind} PRIVATE ${QUARVEL_PCH_DIR})
endfunction()

# quarvel_use_pch(<target> <kind>): <target> compiles with the precompiled
# header of <kind> (qv_pch_lib, qv_pch_exe or qv_pch_test).
function(quarvel_use_pch target kind)
    if(NOT QUARVEL_PCH)
        return()
    endif()
    quarvel_make_pch(${kind})
    target_precompile_headers(${target} REUSE_FROM ${kind})
    # A target whose flags or definitions differ from its kind's cannot use
    # the precompiled header: gcc then says so (-Winvalid-pch) and reads the
    # headers as text, which needs their folder.
    target_include_directories(${target} PRIVATE ${QUARVEL_PCH_DIR})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
