# System-wide hot keys: passive key grabs on the root window through xcb.
pkg_check_modules(VASTEL_XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms)
target_link_libraries(vastel_platform PUBLIC PkgConfig::VASTEL_XCB)
