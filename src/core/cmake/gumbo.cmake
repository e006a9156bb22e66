# Gumbo parses HTML as a browser does (HTML5), so that the HTML export rebuilds a
# clip's HTML from the elements a browser would see, keeping only harmless ones.
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
target_link_libraries(vastel_core PRIVATE PkgConfig::GUMBO)
