# The HTML preview runs on Qt WebEngine.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
target_link_libraries(vastel_app PUBLIC Qt6::WebEngineWidgets)
