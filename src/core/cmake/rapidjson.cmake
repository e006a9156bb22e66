# The history file is read with RapidJSON's event reader (header-only, rapidjson-dev).
find_package(RapidJSON REQUIRED)
# Debian installs it in /usr/include, which must not be given again (as a system
# folder it would reorder the C++ library's own headers).
if(NOT RAPIDJSON_INCLUDE_DIRS STREQUAL "/usr/include")
    target_include_directories(vastel_core SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
endif()
