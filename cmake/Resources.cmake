# The program's Res folder: the files under res/ at the top of the
# repository are copied into a folder "Res" beside an executable, where the
# program looks for its default textures and other run-time files.
#
#   include(${PROJECT_SOURCE_DIR}/cmake/Resources.cmake)
#   quarvel_copy_resources(<target>)
#
# The copy is redone whenever a file under res/ changes.

include_guard(GLOBAL)

set(QUARVEL_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../res CACHE INTERNAL "")

function(quarvel_copy_resources target)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${QUARVEL_RESOURCE_DIR}/*)
    get_target_property(outdir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT outdir)
        set(outdir ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.stamp)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${QUARVEL_RESOURCE_DIR} ${outdir}/Res
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${files}
        COMMENT "Copying resources beside ${target}"
        VERBATIM)
    add_custom_target(${target}_resources DEPENDS ${stamp})
    add_dependencies(${target} ${target}_resources)
endfunction()
