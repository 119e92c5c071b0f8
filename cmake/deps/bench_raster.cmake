# Mesa's off-screen renderer draws the same triangles beside the rasterizer.
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
target_link_libraries(${target} PRIVATE PkgConfig::OSMESA)
