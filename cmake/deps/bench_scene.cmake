# The frame is drawn by the software render module; Mesa's off-screen renderer draws the
# frame's recorded primitives beside the rasterizer.
add_dependencies(${target} hwsoft)
target_compile_definitions(${target} PRIVATE HWSOFT_MODULE="$<TARGET_FILE:hwsoft>")
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
target_link_libraries(${target} PRIVATE PkgConfig::OSMESA)
