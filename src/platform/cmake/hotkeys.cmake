# System-wide hot keys: passive key grabs on the root window, with keysyms resolved
# through xcb-keysyms. (libxcb itself comes with xcb.cmake.)
pkg_check_modules(VASTEL_XCB_KEYSYMS REQUIRED IMPORTED_TARGET xcb xcb-keysyms)
target_link_libraries(vastel_platform PUBLIC PkgConfig::VASTEL_XCB_KEYSYMS)
