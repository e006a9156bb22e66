# cmark-gfm parses Markdown (CommonMark with the GitHub table, strikethrough and
# task-list extensions). Its pkg-config file also names the extensions library. Public:
# the parser's headers (documents/DocumentParser.h, MarkdownArena.h) hand out its nodes.
pkg_check_modules(CMARK_GFM REQUIRED IMPORTED_TARGET libcmark-gfm)
target_link_libraries(vastel_core PUBLIC PkgConfig::CMARK_GFM)
