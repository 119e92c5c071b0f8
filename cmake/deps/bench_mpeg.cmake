# libmpg123 decodes the same streams beside the audio library's MPEG decoders.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(${target} PRIVATE PkgConfig::MPG123)
include(${CMAKE_SOURCE_DIR}/cmake/mpegstreams.cmake)
ballyard_mpeg_streams(${target})
