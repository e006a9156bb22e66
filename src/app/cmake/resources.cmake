# The program's resources (licence texts, icons) from resources/resources.qrc. They are
# compiled into an object library whose objects every program and test linking
# vastel_app takes in directly: inside a static library nothing would refer to them and
# the linker would drop them.
add_library(vastel_resources OBJECT ${CMAKE_SOURCE_DIR}/resources/resources.qrc)
set_target_properties(vastel_resources PROPERTIES AUTORCC ON AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
target_link_libraries(vastel_resources PRIVATE Qt6::Core)
target_link_libraries(vastel_app INTERFACE $<TARGET_OBJECTS:vastel_resources>)
add_dependencies(vastel_app vastel_resources)
