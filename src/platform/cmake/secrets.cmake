# Keys of the services the program calls live in the desktop's Secret Service, reached
# through QtKeychain (which loads libsecret when it is there).
find_package(Qt6Keychain REQUIRED)
target_link_libraries(vastel_platform PRIVATE qt6keychain)
