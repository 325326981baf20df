# Run-time files copied beside an executable:
# - the files under res/ at the top of the repository into a folder "Res",
#   where the program looks for its default textures and other files;
# - the folder help/ into "<target>.help", where the program looks for its
#   help (pages under htmfiles/, context texts under Headers/).
#
#   include(${PROJECT_SOURCE_DIR}/cmake/Resources.cmake)
#   quarvel_copy_resources(<target>)
#   quarvel_copy_help(<target>)
#
# A copy is redone whenever a file of its folder changes.

include_guard(GLOBAL)

set(QUARVEL_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../res CACHE INTERNAL "")
set(QUARVEL_HELP_DIR ${CMAKE_CURRENT_LIST_DIR}/../help CACHE INTERNAL "")

# Copies the folder `source` beside `target` as `name` (replaced whole).
function(quarvel_copy_beside target source name)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${source}/*)
    get_target_property(outdir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT outdir)
        set(outdir ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    string(MAKE_C_IDENTIFIER "${name}" suffix)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_${suffix}.stamp)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E remove_directory ${outdir}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${outdir}/${name}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${files}
        COMMENT "Copying ${name} beside ${target}"
        VERBATIM)
    add_custom_target(${target}_${suffix} DEPENDS ${stamp})
    add_dependencies(${target} ${target}_${suffix})
endfunction()

function(quarvel_copy_resources target)
    quarvel_copy_beside(${target} ${QUARVEL_RESOURCE_DIR} Res)
endfunction()

function(quarvel_copy_help target)
    quarvel_copy_beside(${target} ${QUARVEL_HELP_DIR} ${target}.help)
endfunction()
