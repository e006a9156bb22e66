# The preview host (preview/PreviewHost) keeps Qt's idea of its windows in step with the
# program's windows they live in, through Qt's window-system interface.
target_link_libraries(vastel_app PRIVATE Qt6::GuiPrivate)
