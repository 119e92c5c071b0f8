# libavcodec's IMA WAV and PSX ADPCM decoders run beside the audio library's decoders.
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
target_link_libraries(${target} PRIVATE PkgConfig::AVCODEC)
