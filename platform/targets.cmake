# The software render module, built twice: as hwsoft and as hwdx6, the two names the
# program loads. It draws with its own copy of the rasterizer and reaches the window
# only through the handle the program gives it, so it links none of the program's
# libraries; only its export table is visible.
file(GLOB hwsoft_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/platform/hwsoft/module/*.cpp ${CMAKE_SOURCE_DIR}/platform/raster/*.cpp)
foreach(name hwsoft hwdx6)
  add_library(${name} MODULE ${hwsoft_sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # Whatever the module needs must be inside it: the program exports nothing.
  ballyard_no_undefined(${name})
endforeach()

# The master-server client library the program loads by name: its twelve calls are
# its only exports.
add_library(mastlink MODULE ${CMAKE_SOURCE_DIR}/platform/mastlink/standin/mastlink.cpp
            ${CMAKE_SOURCE_DIR}/platform/mastlink/mastwire.cpp)
target_include_directories(mastlink PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(mastlink PRIVATE Threads::Threads)
set_target_properties(mastlink PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
ballyard_no_undefined(mastlink)
