# The HTML preview's web engine is a module of its own (src/plugins/webpreview), loaded
# from bin/../${VASTEL_PLUGIN_SUBDIR} when the first preview shows a page; the program
# itself does not link Qt WebEngine. Built with the library so that every program and
# test that can open a preview finds it.
target_compile_definitions(vastel_app PRIVATE VASTEL_PLUGIN_SUBDIR="${VASTEL_PLUGIN_SUBDIR}"
                                              VASTEL_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(vastel_app vastel_webpreview)
