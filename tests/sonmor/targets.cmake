# libmpg123 decodes the MPEG test streams beside the audio library as the reference.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(tests_sonmor PRIVATE PkgConfig::MPG123)
include(${CMAKE_SOURCE_DIR}/cmake/mpegstreams.cmake)
ballyard_mpeg_streams(tests_sonmor)
