# Word, sentence and character boundaries (the word splitter), with ICU's dictionaries
# for Chinese, Japanese and Thai.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
target_link_libraries(vastel_core PRIVATE PkgConfig::ICU)
