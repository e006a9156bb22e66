# Our own X connection for reading the clipboard and asking the window manager.
pkg_check_modules(VASTEL_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(vastel_platform PUBLIC PkgConfig::VASTEL_XCB)
# Qt's platform plugin is asked for a fresh server time when a clipboard write was
# stamped with a stale one (the plugin's native interface is not public API).
target_link_libraries(vastel_platform PRIVATE Qt6::GuiPrivate)
