# A tree's folders are layers: a file includes its own folder, the folders of lower
# layers and what the tree is built on, so that nothing reaches up into what is built on
# it and the folders of one layer stay apart. The check is a step of the build: the
# targets of a tree are compiled only once it has passed, and after an edit
# `cmake --build` reads again the files changed since the last pass.
#
#   vastel_check_layers(<tree> TARGETS <target>... LAYERS <layer>... [BELOW <place>...]
#                       [BACKENDS <place>... COMPOSED_IN <folder>...] [TESTS_ONLY <place>...])
#
# A place is a folder of src/ named from there: "core/support", "platform" (the files at
# platform/'s root), "platform/x11"; "core/*" is every folder of core/.
#
# Each LAYER names one layer's folders of <tree>, joined by "|", lowest first; "." is the
# files at the tree's root (the interfaces at the bottom of platform/, the program's
# main.cpp above every folder of the app). BELOW names the places the tree stands on; no
# layer's folder may share the name of a folder of theirs, or an include could mean
# either.
#
# BACKENDS names places below (such as platform/x11) that hold the desktop's concrete
# implementations: only the composition root (the COMPOSED_IN folders) includes them,
# creates them and hands them on as interfaces, so that another desktop is a new backend
# and no feature changes. TESTS_ONLY names places no file of the tree includes at all
# (the fakes the tests drive).
#
# An include is judged by the file it reaches, found as the compiler finds it (a quoted
# name beside the including file first, then the TARGETS' include folders in order), so
# that every spelling of it counts: <…> or "…", spaces around the #, a path through a
# folder the include folders make visible. A name with ".." or an absolute path, and an
# include whose file is named by a macro, are refused outright: what they reach depends
# on where the file stands.
#
# Run as a script (cmake -DRULES=<file> -DSTAMP=<file> -P VastelLayers.cmake), this file
# is the check itself.

if(CMAKE_SCRIPT_MODE_FILE)
    # The check, as a build step.
    cmake_minimum_required(VERSION 3.25)
    include(${RULES})

    # src/core/support/X.h -> core/support; src/platform/X.h -> platform; outside src/ -> "".
    function(vastel_place_of file out)
        set(place "")
        if(file MATCHES "^${source_root}/([^/]+)/(.+)$")
            set(place ${CMAKE_MATCH_1})
            if(CMAKE_MATCH_2 MATCHES "^([^/]+)/")
                string(APPEND place "/${CMAKE_MATCH_1}")
            endif()
        endif()
        set(${out} "${place}" PARENT_SCOPE)
    endfunction()

    function(vastel_matches_place place patterns out)
        set(found FALSE)
        foreach(pattern ${patterns})
            if(pattern MATCHES "^(.+)/\\*$")
                if(place MATCHES "^${CMAKE_MATCH_1}/")
                    set(found TRUE)
                endif()
            elseif(place STREQUAL pattern)
                set(found TRUE)
            endif()
        endforeach()
        set(${out} ${found} PARENT_SCOPE)
    endfunction()

    set(rank 0)
    set(named "")
    foreach(layer ${layers})
        string(REPLACE "|" ";" folders "${layer}")
        foreach(folder ${folders})
            set(rank_${folder} ${rank})
        endforeach()
        list(APPEND named ${folders})
        math(EXPR rank "${rank} + 1")
    endforeach()
    string(REPLACE ";" " < " order "${layers}")
    file(RELATIVE_PATH shown_tree ${top_dir} ${tree})

    # Only the files changed since the last pass, unless the rules or this check changed.
    set(checked "${files}")
    if(EXISTS ${STAMP} AND NOT RULES IS_NEWER_THAN STAMP AND NOT CMAKE_CURRENT_LIST_FILE IS_NEWER_THAN STAMP)
        set(checked "")
        foreach(f ${files})
            if(f IS_NEWER_THAN ${STAMP})
                list(APPEND checked ${f})
            endif()
        endforeach()
    endif()

    set(refusals "")
    foreach(f ${checked})
        file(RELATIVE_PATH rel ${tree} ${f})
        file(RELATIVE_PATH shown ${top_dir} ${f})
        if(rel MATCHES "^([^/]+)/")
            set(own ${CMAKE_MATCH_1})
        else()
            set(own ".")
        endif()
        if(NOT own IN_LIST named)
            if(own STREQUAL ".")
                list(APPEND refusals "${shown} is at the root of ${shown_tree}/, which is in no layer (${order})")
            else()
                list(APPEND refusals "${shown_tree}/${own}/ is in no layer (${order})")
            endif()
            continue()
        endif()
        set(own_rank ${rank_${own}})
        get_filename_component(own_dir ${f} DIRECTORY)

        # Every preprocessor line that names include, with its comments taken out.
        file(STRINGS ${f} lines REGEX "^[ \t]*#.*include")
        foreach(line ${lines})
            string(REGEX REPLACE "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/" " " line "${line}")
            string(REGEX REPLACE "//.*$" "" line "${line}")
            if(NOT line MATCHES "^[ \t]*#[ \t]*include")
                continue()
            endif()
            string(STRIP "${line}" spelled)
            if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
                list(APPEND refusals "${shown}: '${spelled}' names no file a reader can check; spell the include out")
                continue()
            endif()
            set(quoted ${CMAKE_MATCH_1})
            set(name ${CMAKE_MATCH_2})
            if(name MATCHES "(^|/)\\.\\.(/|$)" OR IS_ABSOLUTE "${name}")
                list(APPEND refusals "${shown}: '${spelled}' reaches its file through where this file stands; "
                                     "name it from its tree's top (\"folder/File.h\")")
                continue()
            endif()

            # Where the compiler finds it.
            set(candidates "")
            if(quoted STREQUAL "\"")
                list(APPEND candidates ${own_dir})
            endif()
            list(APPEND candidates ${roots})
            set(reached "")
            foreach(root ${candidates})
                if(EXISTS "${root}/${name}" AND NOT IS_DIRECTORY "${root}/${name}")
                    get_filename_component(reached "${root}/${name}" REALPATH)
                    break()
                endif()
            endforeach()
            vastel_place_of("${reached}" place)
            if(place STREQUAL "")
                continue() # a library's header, or one the build generates
            endif()
            if(place MATCHES "^${tree_name}(/(.*))?$")
                set(folder "${CMAKE_MATCH_2}")
                if(folder STREQUAL "")
                    set(folder ".")
                endif()
                if(folder STREQUAL own)
                    continue()
                endif()
                if(NOT folder IN_LIST named)
                    list(APPEND refusals "${shown} includes ${place}/, which is in no layer (${order})")
                elseif(NOT rank_${folder} LESS own_rank)
                    if(own STREQUAL ".")
                        set(own_shown "the files at ${shown_tree}/'s root")
                    else()
                        set(own_shown "${own}/")
                    endif()
                    list(APPEND refusals "${shown} includes ${place}/, which is not below ${own_shown} (${order})")
                endif()
                continue()
            endif()
            vastel_matches_place(${place} "${tests_only}" for_tests)
            if(for_tests)
                list(APPEND refusals "${shown} includes ${place}/, which only the tests use")
                continue()
            endif()
            vastel_matches_place(${place} "${below}" allowed)
            if(NOT allowed)
                list(APPEND refusals "${shown} includes ${place}/, which is no folder ${shown_tree}/ stands on")
                continue()
            endif()
            vastel_matches_place(${place} "${backends}" backend)
            if(backend AND NOT own IN_LIST composed_in)
                list(JOIN composed_in ", " composers)
                list(APPEND refusals "${shown} includes ${place}/, a desktop backend: only ${composers} of "
                                     "${shown_tree}/ create backends; the rest of the program uses their interfaces "
                                     "in platform/")
            endif()
        endforeach()
    endforeach()

    if(refusals)
        list(LENGTH refusals count)
        list(JOIN refusals "\n  " text)
        message(FATAL_ERROR "The layers of ${shown_tree}/ are broken (${count}):\n  ${text}")
    endif()
    file(TOUCH ${STAMP})
    return()
endif()

function(vastel_check_layers tree)
    cmake_parse_arguments(arg "" "" "TARGETS;LAYERS;BELOW;BACKENDS;COMPOSED_IN;TESTS_ONLY" ${ARGN})
    get_filename_component(tree_name ${tree} NAME)
    set(source_root ${CMAKE_SOURCE_DIR}/src)

    # A layer's folder named like a folder below could be reached by either.
    file(GLOB below_folders LIST_DIRECTORIES true RELATIVE ${source_root} ${source_root}/*/*)
    foreach(layer ${arg_LAYERS})
        string(REPLACE "|" ";" folders "${layer}")
        foreach(folder ${folders})
            foreach(other ${below_folders})
                get_filename_component(other_name ${other} NAME)
                if(IS_DIRECTORY ${source_root}/${other} AND other_name STREQUAL folder
                   AND NOT other STREQUAL "${tree_name}/${folder}")
                    set(pattern_hit FALSE)
                    foreach(pattern ${arg_BELOW})
                        if(other STREQUAL pattern OR (pattern MATCHES "^(.+)/\\*$" AND other MATCHES "^${CMAKE_MATCH_1}/"))
                            set(pattern_hit TRUE)
                        endif()
                    endforeach()
                    if(pattern_hit)
                        message(FATAL_ERROR "${tree_name}/${folder}/ has the name of ${other}/, which it stands "
                                            "on: an include of ${folder}/ could mean either")
                    endif()
                endif()
            endforeach()
        endforeach()
    endforeach()

    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${tree}/*.h ${tree}/*.cpp ${tree}/*.c)
    set(roots "")
    foreach(target ${arg_TARGETS})
        list(APPEND roots "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    endforeach()
    set(rules ${CMAKE_BINARY_DIR}/layers/${tree_name}.cmake)
    set(stamp ${CMAKE_BINARY_DIR}/layers/${tree_name}.checked)
    file(GENERATE OUTPUT ${rules} CONTENT
"set(tree \"${tree}\")
set(tree_name \"${tree_name}\")
set(top_dir \"${CMAKE_SOURCE_DIR}\")
set(source_root \"${source_root}\")
set(layers \"${arg_LAYERS}\")
set(below \"${arg_BELOW}\")
set(backends \"${arg_BACKENDS}\")
set(composed_in \"${arg_COMPOSED_IN}\")
set(tests_only \"${arg_TESTS_ONLY}\")
set(roots \"$<JOIN:$<REMOVE_DUPLICATES:${roots}>,;>\")
set(files \"${files}\")
")
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -DSTAMP=${stamp} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
        DEPENDS ${files} ${rules} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
        COMMENT "Checking the layers of src/${tree_name}"
        VERBATIM)
    add_custom_target(vastel_layers_${tree_name} DEPENDS ${stamp})
    foreach(target ${arg_TARGETS})
        add_dependencies(${target} vastel_layers_${tree_name})
    endforeach()
endfunction()
