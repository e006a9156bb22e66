# Reading entries of .docx packages in-process (the Word template importer).
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(vastel_core PRIVATE PkgConfig::LIBZIP)
