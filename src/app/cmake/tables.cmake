# The on-device table recogniser is a module of its own (src/plugins/tablerecognition),
# loaded when the first table is recognised on this machine; built with the library so
# that every program and test that can recognise a table finds it.
add_dependencies(vastel_app vastel_tablerecognition)
