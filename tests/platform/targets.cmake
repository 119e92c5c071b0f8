# The render module's tests load both builds of it by path.
add_dependencies(tests_platform hwsoft hwdx6)
target_compile_definitions(tests_platform PRIVATE HWSOFT_MODULEDIR="$<TARGET_FILE_DIR:hwsoft>")
# The master-server client library is loaded by path too.
add_dependencies(tests_platform mastlink)
target_compile_definitions(tests_platform PRIVATE MASTLINK_PATH="$<TARGET_FILE:mastlink>")
