# Word, sentence, character and line boundaries (the word splitter, the columns of tables
# in page images), with ICU's dictionaries for Chinese, Japanese and Thai.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
target_link_libraries(vastel_core PRIVATE PkgConfig::ICU)
