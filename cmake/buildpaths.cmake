# ballyard_build_paths(target NAME place [NAME place ...]): each NAME becomes a macro of the
# target's sources that gives the place (a path in the build, generator expressions allowed)
# as a const char* found from the running program. The compile line carries the place only
# relative to the program's folder, so it is the same in every build folder and the compiler
# cache serves one build's objects to another.
function(ballyard_build_paths target)
  set(args ${ARGN})
  list(LENGTH args count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "ballyard_build_paths: NAME place pairs expected")
  endif()
  target_compile_options(${target} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/support/buildpath.h")
  while(args)
    list(POP_FRONT args name place)
    target_compile_definitions(${target} PRIVATE
      "${name}=ballyard_build_path(\"$<PATH:RELATIVE_PATH,${place},$<TARGET_FILE_DIR:${target}>>\")")
  endwhile()
endfunction()
