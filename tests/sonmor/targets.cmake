# MPEG audio test streams, encoded at build time from synthetic signals by lame (Layer III)
# and twolame (Layer II); libmpg123 decodes them beside the audio library as the reference.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(tests_sonmor PRIVATE PkgConfig::MPG123)

add_executable(mpegsignals ${CMAKE_CURRENT_SOURCE_DIR}/sonmor/helpers/mpegsignals.cpp)
target_link_libraries(mpegsignals PRIVATE test_support)
ballyard_link_all(mpegsignals)

find_program(LAME lame REQUIRED)
find_program(TWOLAME twolame REQUIRED)
set(streams ${CMAKE_CURRENT_BINARY_DIR}/mpegstreams)
set(raws ${streams}/stereo44.raw ${streams}/mono44.raw ${streams}/stereo22.raw ${streams}/stereo24.raw)
add_custom_command(OUTPUT ${raws}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${streams}
  COMMAND mpegsignals ${streams}
  DEPENDS mpegsignals)

# -t: no information frame, so every frame carries audio.
set(lameraw --quiet -t -r --bitwidth 16 --signed --little-endian)
set(tworaw --quiet -r --samplesize 16)
set(outputs)
function(encode name input)
  add_custom_command(OUTPUT ${streams}/${name}
    COMMAND ${ARGN} ${input} ${name}
    WORKING_DIRECTORY ${streams}
    DEPENDS ${streams}/${input})
  set(outputs ${outputs} ${streams}/${name} PARENT_SCOPE)
endfunction()
encode(l3_128js.mp3 stereo44.raw ${LAME} ${lameraw} -s 44.1 -m j -b 128)
encode(l3_32mono.mp3 mono44.raw ${LAME} ${lameraw} -s 44.1 --resample 44.1 -m m -b 32)
encode(l3_vbr.mp3 stereo44.raw ${LAME} ${lameraw} -s 44.1 -m j -V 2)
encode(l3_22k.mp3 stereo22.raw ${LAME} ${lameraw} -s 22.05 -m j -b 64)
encode(l3_crc.mp3 stereo44.raw ${LAME} ${lameraw} -s 44.1 -m s -b 160 -p)
encode(l2_192s.mp2 stereo44.raw ${TWOLAME} ${tworaw} -s 44100 -N 2 -m s -b 192)
encode(l2_64mono.mp2 mono44.raw ${TWOLAME} ${tworaw} -s 44100 -N 1 -m m -b 64)
encode(l2_js.mp2 stereo44.raw ${TWOLAME} ${tworaw} -s 44100 -N 2 -m j -b 128)
encode(l2_24k.mp2 stereo24.raw ${TWOLAME} ${tworaw} -s 24000 -N 2 -m j -b 96)
encode(l2_crc.mp2 stereo44.raw ${TWOLAME} ${tworaw} -s 44100 -N 2 -m s -b 192 -p)
add_custom_target(mpegstreams DEPENDS ${outputs})
add_dependencies(tests_sonmor mpegstreams)
target_compile_definitions(tests_sonmor PRIVATE MPEG_STREAMS="${streams}")
