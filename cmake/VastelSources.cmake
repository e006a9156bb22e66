# Sources are globbed so that adding a file needs no CMake change. When the list of
# files changes, automoc with Ninja keeps its old timestamp and does not look at the
# new headers (a missing vtable at link time); dropping the timestamp makes it rescan.
#
# Each tree is a shared library in lib/vastel/ (beside the modules the program loads),
# linked by the program, the tests and the benchmarks alike: a change relinks one
# library instead of every program, and the tests keep their debug information at the
# size of one copy of the code. Symbols keep the default visibility.
function(vastel_add_globbed_library target dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.c)
    list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
    # Fakes are for the tests, which link them from a library of their own; the shipped
    # libraries hold none.
    list(FILTER sources EXCLUDE REGEX "/fake/[^/]+$")
    add_library(${target} SHARED ${sources})
    # No export macro is used, so no <target>_EXPORTS definition: the objects compile as
    # those of any other target do.
    set_target_properties(${target} PROPERTIES
        DEFINE_SYMBOL ""
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${VASTEL_PLUGIN_SUBDIR}
        INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION ${VASTEL_PLUGIN_SUBDIR})
    string(SHA1 list_hash "${sources}")
    if(NOT "${list_hash}" STREQUAL "${${target}_SOURCES_HASH}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
        set(${target}_SOURCES_HASH ${list_hash} CACHE INTERNAL "file list of ${target}")
    endif()
endfunction()
