# TIFF through libtiff and JPEG through libjpeg (the IJG 6b interface of libjpeg-turbo).
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
target_link_libraries(${target} PUBLIC PkgConfig::TIFF PkgConfig::JPEG)
