# libsamplerate runs beside the mixer for comparison.
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(${target} PRIVATE PkgConfig::SAMPLERATE)
