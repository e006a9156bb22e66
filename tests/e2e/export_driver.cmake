# The program the export end-to-end test drives the real export flow through.
add_executable(export_driver ${CMAKE_CURRENT_LIST_DIR}/export_driver.cpp)
target_link_libraries(export_driver PRIVATE vastel_app vastel_platform_fakes)
set_target_properties(export_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)
