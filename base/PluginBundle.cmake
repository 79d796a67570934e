# Plug-in bundles: a plug-in is a folder tree
#   <name>.plugin/Contents/MacOS/<output>.so   (the library)
#   <name>.plugin/Contents/Resources/...        (its configuration and programs)
# laid out in ${PROJECT_BINARY_DIR}/plugins, so that a plug-in finds its
# Resources folder from its own file the same way wherever the bundle is copied.

set(TAVRA_PLUGIN_OUTPUT_DIR "${PROJECT_BINARY_DIR}/plugins" CACHE INTERNAL "")

# tavra_plugin_bundle(<target> BUNDLE <name.plugin> EXPORTS <symbols...>
#                     [RESOURCES <files...>] [RESOURCE_FOLDERS <names...>]
#                     [PROGRAMS <targets...>])
# Turns the MODULE/SHARED library <target> into the bundle's library: hidden
# symbols, only EXPORTS visible to the loader, symbols bound inside the library
# (-Bsymbolic), and the files and folders of its Resources folder. PROGRAMS are
# targets whose files are copied into Resources; a target that does not exist
# when the whole project has been read is skipped.
# Sets the target property TAVRA_BUNDLE_DIR to the bundle's folder.
function(tavra_plugin_bundle target)
    cmake_parse_arguments(ARG "" "BUNDLE" "EXPORTS;RESOURCES;RESOURCE_FOLDERS;PROGRAMS" ${ARGN})
    set(bundle "${TAVRA_PLUGIN_OUTPUT_DIR}/${ARG_BUNDLE}")
    set(resources "${bundle}/Contents/Resources")
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/MacOS"
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        TAVRA_BUNDLE_DIR "${bundle}")
    target_link_options(${target} PRIVATE "LINKER:-Bsymbolic")

    # Everything the static libraries and the C++ runtime templates bring in
    # stays local; only the entry points reach the dynamic symbol table.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    list(JOIN ARG_EXPORTS "; " names)
    file(WRITE "${script}" "{\n  global: ${names};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")

    set(outputs "")
    foreach(file IN LISTS ARG_RESOURCES)
        get_filename_component(name "${file}" NAME)
        add_custom_command(OUTPUT "${resources}/${name}"
            COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${resources}/${name}"
            DEPENDS "${file}"
            VERBATIM)
        list(APPEND outputs "${resources}/${name}")
    endforeach()
    foreach(folder IN LISTS ARG_RESOURCE_FOLDERS)
        file(MAKE_DIRECTORY "${resources}/${folder}")
    endforeach()
    file(MAKE_DIRECTORY "${resources}")
    add_custom_target(${target}_resources ALL DEPENDS ${outputs})
    add_dependencies(${target} ${target}_resources)

    if(ARG_PROGRAMS)
        # The programs may be defined by folders read after this one, so the
        # check waits until the top-level folder has been read whole.
        cmake_language(EVAL CODE "
            cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\"
                CALL _tavra_bundle_programs \"${target}\" \"${resources}\" ${ARG_PROGRAMS})")
    endif()
endfunction()

function(_tavra_bundle_programs target resources)
    set(outputs "")
    foreach(program IN LISTS ARGN)
        if(TARGET ${program})
            add_custom_command(OUTPUT "${resources}/${program}"
                COMMAND ${CMAKE_COMMAND} -E copy_if_different
                    "$<TARGET_FILE:${program}>" "${resources}/${program}"
                DEPENDS ${program}
                VERBATIM)
            list(APPEND outputs "${resources}/${program}")
        endif()
    endforeach()
    if(outputs)
        add_custom_target(${target}_programs ALL DEPENDS ${outputs})
        add_dependencies(${target} ${target}_programs)
    endif()
endfunction()
