# The program's resources (licence texts, icons) from resources/resources.qrc, compiled
# into the app's shared library, which registers them when it is loaded.
target_sources(vastel_app PRIVATE ${CMAKE_SOURCE_DIR}/resources/resources.qrc)
