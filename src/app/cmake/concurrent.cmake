# Conversions and table extraction run on Qt Concurrent's thread pool.
find_package(Qt6 REQUIRED COMPONENTS Concurrent)
target_link_libraries(vastel_app PUBLIC Qt6::Concurrent)
