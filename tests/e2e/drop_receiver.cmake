# The window the shelf's drag-out end-to-end test drops cards on.
add_executable(drop_receiver ${CMAKE_CURRENT_LIST_DIR}/drop_receiver.cpp)
target_link_libraries(drop_receiver PRIVATE Qt6::Widgets)
set_target_properties(drop_receiver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)
