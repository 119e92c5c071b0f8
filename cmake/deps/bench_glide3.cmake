# The render modules are loaded from the build folder, where they are built.
add_dependencies(${target} hwglide3 glide3x hwglide2 glide2x hwsoft)
target_compile_definitions(${target} PRIVATE MODULES_DIR="$<TARGET_FILE_DIR:hwglide3>")
