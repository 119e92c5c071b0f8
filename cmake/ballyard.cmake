# Every library of the program; executables link the whole set as one group, so
# the order of the static libraries and the few calls upward through hooks do not matter.
set_property(GLOBAL PROPERTY BALLYARD_LIBS "")

# ballyard_library(name DIRS d1 d2 ...): a static library of every .cpp and .c file
# below the given folders (recursively). Folders holding a targets.cmake build their
# own extra targets; files under a folder named "module" or "standin" belong to
# shared objects and are left out.
function(ballyard_library name)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(FILTER found EXCLUDE REGEX "/(module|standin)/")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Threads::Threads PkgConfig::SDL2 ${CMAKE_DL_LIBS})
  # Outside libraries a folder needs (libtiff, libjpeg ...): cmake/deps/<name>.cmake
  # adds them to the target named by the variable target.
  if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/deps/${name}.cmake)
    set(target ${name})
    include(${CMAKE_SOURCE_DIR}/cmake/deps/${name}.cmake)
  endif()
  set_property(GLOBAL APPEND PROPERTY BALLYARD_LIBS ${name})
endfunction()

# Links an executable or shared object against every library of the program.
function(ballyard_link_all target)
  get_property(libs GLOBAL PROPERTY BALLYARD_LIBS)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(libs)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${libs}>")
  endif()
  target_link_libraries(${target} PRIVATE Threads::Threads PkgConfig::SDL2 ${CMAKE_DL_LIBS})
endfunction()

# A shared object that must hold whatever it needs (the program exports nothing) links with
# --no-undefined. Clang links its sanitizer and coverage runtimes into programs only, so under
# its sanitizer and fuzzer builds the runtime symbols are left for the program to give.
function(ballyard_no_undefined target)
  if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (BALLYARD_SANITIZE OR BALLYARD_TSAN OR BALLYARD_LIBFUZZER)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
