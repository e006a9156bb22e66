# The CRC-32 of the ZIP entries we write (office/StoredZIP).
find_package(ZLIB REQUIRED)
target_link_libraries(vastel_core PRIVATE ZLIB::ZLIB)
