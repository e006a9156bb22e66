# The image-table end-to-end tests' drawing of their tables: the same QPainter tables the
# recogniser's unit tests and benchmark use, with what a reader must find in them.
add_executable(image_table_driver ${CMAKE_CURRENT_LIST_DIR}/image_table_driver.cpp)
target_link_libraries(image_table_driver PRIVATE vastel_core Qt6::Gui)
target_include_directories(image_table_driver PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
set_target_properties(image_table_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)
