# The session bus: the freedesktop settings portal (the desktop's light or dark
# preference) and the FileManager1 interface that shows a file in the file manager.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(vastel_platform PUBLIC Qt6::DBus)
