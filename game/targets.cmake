# The ballyard program. Its `main` is kept out of the shell's library, which the tests and
# the other programs link as well. It sits beside the render modules and lobbylnk, and the
# lobby client reaches it only as that shared library.
set(ballyard_main ${CMAKE_SOURCE_DIR}/game/shell/main.cpp)
get_target_property(shell_sources game_shell SOURCES)
list(REMOVE_ITEM shell_sources ${ballyard_main})
set_property(TARGET game_shell PROPERTY SOURCES ${shell_sources})

get_property(ballyard_libs GLOBAL PROPERTY BALLYARD_LIBS)
list(REMOVE_ITEM ballyard_libs lobby)
add_executable(ballyard ${ballyard_main})
target_include_directories(ballyard PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(ballyard PRIVATE "$<LINK_GROUP:RESCAN,${ballyard_libs}>" lobbylnk
  Threads::Threads PkgConfig::SDL2 ${CMAKE_DL_LIBS})
set_target_properties(ballyard PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  BUILD_RPATH "$ORIGIN")
add_dependencies(ballyard hwsoft hwdx6)
