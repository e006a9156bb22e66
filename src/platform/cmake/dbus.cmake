# Showing a file in the file manager goes through the freedesktop FileManager1 D-Bus
# interface of the session bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(vastel_platform PUBLIC Qt6::DBus)
