# The symbols in menus, buttons and group icons are SVG drawings shipped as resources,
# drawn in the colour of their surroundings.
find_package(Qt6 REQUIRED COMPONENTS Svg)
target_link_libraries(vastel_app PUBLIC Qt6::Svg)
