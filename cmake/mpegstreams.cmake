# MPEG audio streams encoded at build time from synthetic signals by lame (Layer III) and
# twolame (Layer II), shared by the audio library's tests and its decoder benchmark.
# ballyard_mpeg_streams(target) builds them before the target and hands it their folder.
function(ballyard_encode_mpeg streams name input)
  add_custom_command(OUTPUT ${streams}/${name}
    COMMAND ${ARGN} ${input} ${name}
    WORKING_DIRECTORY ${streams}
    DEPENDS ${streams}/${input})
endfunction()

function(ballyard_mpeg_streams target)
  set(streams ${CMAKE_BINARY_DIR}/mpegstreams)
  if(NOT TARGET mpegstreams)
    add_executable(mpegsignals ${CMAKE_SOURCE_DIR}/tests/sonmor/helpers/mpegsignals.cpp)
    target_link_libraries(mpegsignals PRIVATE test_support)
    ballyard_link_all(mpegsignals)
    find_program(LAME lame REQUIRED)
    find_program(TWOLAME twolame REQUIRED)
    add_custom_command(
      OUTPUT ${streams}/stereo44.raw ${streams}/mono44.raw ${streams}/stereo22.raw ${streams}/stereo24.raw
      COMMAND ${CMAKE_COMMAND} -E make_directory ${streams}
      COMMAND mpegsignals ${streams}
      DEPENDS mpegsignals)
    # -t: no information frame, so every frame carries audio.
    set(lame ${LAME} --quiet -t -r --bitwidth 16 --signed --little-endian)
    set(twolame ${TWOLAME} --quiet -r --samplesize 16)
    set(encodings
      "l3_128js.mp3|stereo44.raw|lame|-s 44.1 -m j -b 128"
      "l3_32mono.mp3|mono44.raw|lame|-s 44.1 --resample 44.1 -m m -b 32"
      "l3_vbr.mp3|stereo44.raw|lame|-s 44.1 -m j -V 2"
      "l3_22k.mp3|stereo22.raw|lame|-s 22.05 -m j -b 64"
      "l3_crc.mp3|stereo44.raw|lame|-s 44.1 -m s -b 160 -p"
      "l2_192s.mp2|stereo44.raw|twolame|-s 44100 -N 2 -m s -b 192"
      "l2_64mono.mp2|mono44.raw|twolame|-s 44100 -N 1 -m m -b 64"
      "l2_js.mp2|stereo44.raw|twolame|-s 44100 -N 2 -m j -b 128"
      "l2_24k.mp2|stereo24.raw|twolame|-s 24000 -N 2 -m j -b 96"
      "l2_crc.mp2|stereo44.raw|twolame|-s 44100 -N 2 -m s -b 192 -p")
    set(outputs)
    foreach(entry IN LISTS encodings)
      string(REPLACE "|" ";" fields "${entry}")
      list(GET fields 0 name)
      list(GET fields 1 input)
      list(GET fields 2 encoder)
      list(GET fields 3 options)
      separate_arguments(options UNIX_COMMAND "${options}")
      ballyard_encode_mpeg(${streams} ${name} ${input} ${${encoder}} ${options})
      list(APPEND outputs ${streams}/${name})
    endforeach()
    add_custom_target(mpegstreams DEPENDS ${outputs})
  endif()
  add_dependencies(${target} mpegstreams)
  if(TARGET test_support AND target MATCHES "^tests_")
    ballyard_build_paths(${target} MPEG_STREAMS "${streams}")
  else()
    target_compile_definitions(${target} PRIVATE MPEG_STREAMS="${streams}")
  endif()
endfunction()
