# lobbylnk: the lobby client as the shared library the program links. Built from the
# same sources as the static `lobby` library the tests use; only the exports marked
# LOBBYLNK_API are visible, and it needs nothing of the program.
file(GLOB lobbylnk_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lobby/*.cpp)
add_library(lobbylnk SHARED ${lobbylnk_sources})
target_include_directories(lobbylnk PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(lobbylnk PRIVATE LOBBYLNK_BUILD_SHARED)
target_link_libraries(lobbylnk PRIVATE Threads::Threads)
set_target_properties(lobbylnk PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(lobbylnk PRIVATE -Wl,-Bsymbolic)
ballyard_no_undefined(lobbylnk)
