# The render modules and the stand-in libraries they bind by name, as shared objects
# beside the program. Each holds everything it needs (its own copy of the common
# layer, of the rasterizer) and links none of the program's libraries; only its
# export routine is visible.
function(ballyard_shared_object name)
  add_library(${name} MODULE ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # Whatever the object needs must be inside it: the program exports nothing.
  ballyard_no_undefined(${name})
endfunction()

file(GLOB modules_common_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/modules/common/module/*.cpp)
file(GLOB hwglide3_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/modules/glide3/module/*.cpp)
ballyard_shared_object(hwglide3 ${modules_common_sources} ${hwglide3_sources})

file(GLOB glide3x_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/platform/glide3/standin/*.cpp ${CMAKE_SOURCE_DIR}/platform/raster/*.cpp)
ballyard_shared_object(glide3x ${glide3x_sources})

file(GLOB modules_glide2_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/modules/glide2/module/*.cpp)
foreach(name hwglide2 hwglide2k)
  ballyard_shared_object(${name} ${modules_common_sources} ${modules_glide2_sources})
endforeach()

# The Glide 2 stand-in is the Glide 3 stand-in's board behind Glide 2's entries.
file(GLOB glide2x_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/platform/glide2/standin/*.cpp ${CMAKE_SOURCE_DIR}/platform/glide3/standin/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/raster/*.cpp)
list(FILTER glide2x_sources EXCLUDE REGEX "platform/glide3/standin/exports\\.cpp$")
ballyard_shared_object(glide2x ${glide2x_sources})

# The scene-capture module of the older entry set, with its own display surfaces; the
# program's loader refuses it, hosts of the older set bind it.
file(GLOB hwsgl_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/modules/sgl/module/*.cpp ${CMAKE_SOURCE_DIR}/platform/ddraw/module/*.cpp)
ballyard_shared_object(hwsgl ${hwsgl_sources})

file(GLOB sgl_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/platform/sgl/standin/*.cpp ${CMAKE_SOURCE_DIR}/platform/raster/*.cpp)
ballyard_shared_object(sgl ${sgl_sources})

# The direct-drawing module of the older entry set, with its own display surfaces; the
# program's loader refuses it, hosts of the older set bind it.
file(GLOB hwcif_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/modules/cif/module/*.cpp ${CMAKE_SOURCE_DIR}/platform/ddraw/module/*.cpp)
ballyard_shared_object(hwcif ${hwcif_sources} ${CMAKE_SOURCE_DIR}/modules/common/module/cpu.cpp
  ${CMAKE_SOURCE_DIR}/modules/common/module/library.cpp ${CMAKE_SOURCE_DIR}/platform/registry/settings.cpp)

file(GLOB ati3dcif_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/platform/cif/standin/*.cpp ${CMAKE_SOURCE_DIR}/platform/raster/*.cpp)
ballyard_shared_object(ati3dcif ${ati3dcif_sources})
