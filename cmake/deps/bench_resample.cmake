# libsamplerate runs beside the audio library's re-sampler for comparison.
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(${target} PRIVATE PkgConfig::SAMPLERATE)
