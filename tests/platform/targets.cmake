# The render module's tests load both builds of it by path.
add_dependencies(tests_platform hwsoft hwdx6)
target_compile_definitions(tests_platform PRIVATE HWSOFT_MODULEDIR="$<TARGET_FILE_DIR:hwsoft>")
