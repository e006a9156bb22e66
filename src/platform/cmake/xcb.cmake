# Our own X connection for reading the clipboard and asking the window manager.
pkg_check_modules(VASTEL_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(vastel_platform PUBLIC PkgConfig::VASTEL_XCB)
