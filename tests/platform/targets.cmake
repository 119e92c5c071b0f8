# The render module's tests load both builds of it by path.
add_dependencies(tests_platform hwsoft hwdx6)
ballyard_build_paths(tests_platform HWSOFT_MODULEDIR "$<TARGET_FILE_DIR:hwsoft>")
# The master-server client library is loaded by path too.
add_dependencies(tests_platform mastlink)
ballyard_build_paths(tests_platform MASTLINK_PATH "$<TARGET_FILE:mastlink>")
