# Sources are globbed so that adding a file needs no CMake change. When the list of
# files changes, automoc with Ninja keeps its old timestamp and does not look at the
# new headers (a missing vtable at link time); dropping the timestamp makes it rescan.
function(vastel_add_globbed_library target dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.c)
    list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
    add_library(${target} STATIC ${sources})
    string(SHA1 list_hash "${sources}")
    if(NOT "${list_hash}" STREQUAL "${${target}_SOURCES_HASH}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
        set(${target}_SOURCES_HASH ${list_hash} CACHE INTERNAL "file list of ${target}")
    endif()
endfunction()
