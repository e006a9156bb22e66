# A tree's folders are layers: a file includes its own folder, the folders of lower
# layers and what the tree is built on, so that nothing reaches up into what is built on
# it and the folders of one layer stay apart. Checked at every configure; an include
# that breaks the order stops it.
#
#   vastel_check_layers(<tree> LAYERS <layer>... [BELOW <folder>...]
#                       [BACKENDS <path>... COMPOSED_IN <folder>...] [TESTS_ONLY <path>...])
#
# Each LAYER names one layer's folders, joined by "|", lowest first. BELOW names the
# folders the tree stands on (for the app: the core's and platform/); none of them may
# share a layer's name, or an include could mean either. Files at the tree's root (the
# program's main.cpp) stand above every layer.
#
# BACKENDS names folders below (such as platform/x11) that hold the desktop's concrete
# implementations: only the composition root (the COMPOSED_IN folders and the files at
# the tree's root) includes them, creates them and hands them on as interfaces, so that
# another desktop is a new backend and no feature changes. TESTS_ONLY names folders no
# file of the tree includes at all (the fakes the tests drive).
function(vastel_check_layers tree)
    cmake_parse_arguments(arg "" "" "LAYERS;BELOW;BACKENDS;COMPOSED_IN;TESTS_ONLY" ${ARGN})
    set(rank 0)
    set(named "")
    foreach(layer ${arg_LAYERS})
        string(REPLACE "|" ";" folders "${layer}")
        foreach(folder ${folders})
            if(folder IN_LIST arg_BELOW)
                message(FATAL_ERROR "${tree}/${folder}/ has the name of a folder it stands on: an include of ${folder}/ could mean either")
            endif()
            set(rank_${folder} ${rank})
        endforeach()
        list(APPEND named ${folders})
        math(EXPR rank "${rank} + 1")
    endforeach()
    string(REPLACE ";" " < " order "${arg_LAYERS}")
    file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${tree})

    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${tree}/*.h ${tree}/*.cpp)
    foreach(f ${files})
        file(RELATIVE_PATH rel ${tree} ${f})
        if(rel MATCHES "/")
            string(REGEX MATCH "^[^/]+" own ${rel})
            if(NOT own IN_LIST named)
                message(FATAL_ERROR "${shown}/${own}/ is in no layer (${order})")
            endif()
            set(own_rank ${rank_${own}})
        else()
            set(own "")
            set(own_rank ${rank})
        endif()
        file(STRINGS ${f} includes REGEX "^#include \"[a-z0-9]+/")
        foreach(inc ${includes})
            string(REGEX REPLACE "^#include \"([^\"]+)/[^/\"]+\".*" "\\1" path "${inc}")
            foreach(refused ${arg_TESTS_ONLY})
                if(path STREQUAL refused OR path MATCHES "^${refused}/")
                    message(FATAL_ERROR "${shown}/${rel} includes ${refused}/, which only the tests use")
                endif()
            endforeach()
            foreach(backend ${arg_BACKENDS})
                if((path STREQUAL backend OR path MATCHES "^${backend}/") AND NOT own STREQUAL ""
                   AND NOT own IN_LIST arg_COMPOSED_IN)
                    string(REPLACE ";" "/, " composers "${arg_COMPOSED_IN}")
                    message(FATAL_ERROR "${shown}/${rel} includes ${backend}/, a desktop backend: only "
                                        "${composers}/ and the program's main.cpp create backends; "
                                        "the rest of the program uses their interfaces in platform/")
                endif()
            endforeach()
            string(REGEX REPLACE "^#include \"([a-z0-9]+)/.*" "\\1" folder "${inc}")
            if(folder STREQUAL own OR folder IN_LIST arg_BELOW)
                continue()
            endif()
            if(NOT folder IN_LIST named)
                message(FATAL_ERROR "${shown}/${rel} includes ${folder}/, which is no folder it may include")
            endif()
            if(NOT rank_${folder} LESS own_rank)
                message(FATAL_ERROR "${shown}/${rel} includes ${folder}/, which is not below ${own}/ (${order})")
            endif()
        endforeach()
    endforeach()
endfunction()
