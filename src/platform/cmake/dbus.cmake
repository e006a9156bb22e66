# The freedesktop settings portal (the desktop's light or dark preference) over D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(vastel_platform PUBLIC Qt6::DBus)
