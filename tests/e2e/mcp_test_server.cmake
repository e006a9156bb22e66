# The program the MCP end-to-end tests run the server and the connectors through.
add_executable(mcp_test_server ${CMAKE_CURRENT_LIST_DIR}/mcp_test_server.cpp)
target_link_libraries(mcp_test_server PRIVATE vastel_app)
set_target_properties(mcp_test_server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e)
