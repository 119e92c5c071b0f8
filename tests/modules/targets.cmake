# The Glide 3 module's tests load it and its stand-in library by path; a copy of the
# module beside the test program is what the loader finds by its Windows name. The
# common layer is also built into the test program, to be tried on its own.
add_dependencies(tests_modules hwglide3 glide3x hwsoft hwglide2 hwglide2k glide2x)
ballyard_build_paths(tests_modules MODULES_DIR "$<TARGET_FILE_DIR:hwglide3>")
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/hwglide3.so
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:hwglide3> ${CMAKE_CURRENT_BINARY_DIR}/hwglide3.so
  DEPENDS hwglide3)
add_custom_target(tests_modules_beside DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/hwglide3.so)
add_dependencies(tests_modules tests_modules_beside)
file(GLOB modules_common_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/modules/common/module/*.cpp)
target_sources(tests_modules PRIVATE ${modules_common_test_sources})
# The module's copy beside the test program binds the library beside itself.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/glide3x.so
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:glide3x> ${CMAKE_CURRENT_BINARY_DIR}/glide3x.so
  DEPENDS glide3x)
add_custom_target(tests_modules_library_beside DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/glide3x.so)
add_dependencies(tests_modules tests_modules_library_beside)
# The scene-capture module binds its stand-in beside itself; a copy of it in a folder
# of its own has none to find.
add_dependencies(tests_modules hwsgl sgl)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/alone/hwsgl.so
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:hwsgl> ${CMAKE_CURRENT_BINARY_DIR}/alone/hwsgl.so
  DEPENDS hwsgl)
add_custom_target(tests_modules_alone DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/alone/hwsgl.so)
add_dependencies(tests_modules tests_modules_alone)
ballyard_build_paths(tests_modules ALONE_DIR "${CMAKE_CURRENT_BINARY_DIR}/alone")
# The direct-drawing module binds its stand-in beside itself; a copy in the folder of
# its own has none to find.
add_dependencies(tests_modules hwcif ati3dcif)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/alone/hwcif.so
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:hwcif> ${CMAKE_CURRENT_BINARY_DIR}/alone/hwcif.so
  DEPENDS hwcif)
add_custom_target(tests_modules_alone_cif DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/alone/hwcif.so)
add_dependencies(tests_modules tests_modules_alone_cif)
