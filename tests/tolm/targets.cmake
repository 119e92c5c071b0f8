# Programs the runtime's tests start as separate processes.
add_executable(single_instance_helper ${CMAKE_CURRENT_SOURCE_DIR}/tolm/helpers/single_instance.cpp)
ballyard_link_all(single_instance_helper)
add_dependencies(tests_tolm single_instance_helper)
ballyard_build_paths(tests_tolm SINGLE_INSTANCE_HELPER "$<TARGET_FILE:single_instance_helper>")

# Recording render modules the loader's tests bind: the full entry set, one without the
# optional entries and one with the older generation's names.
foreach(variant vexrec vexrec_noopt vexrec_old)
  add_library(${variant} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tolm/modules/vexrec.cpp)
  target_include_directories(${variant} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${variant} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
  add_dependencies(tests_tolm ${variant})
endforeach()
target_compile_definitions(vexrec_noopt PRIVATE VEXREC_NOOPTIONAL)
target_compile_definitions(vexrec_old PRIVATE VEXREC_OLDSET)
ballyard_build_paths(tests_tolm VEXREC_MODULE "$<TARGET_FILE:vexrec>" VEXREC_MODULEDIR "$<TARGET_FILE_DIR:vexrec>")
# The video output draws into the visible page of the software render module.
add_dependencies(tests_tolm hwsoft)
ballyard_build_paths(tests_tolm HWSOFT_MODULEDIR "$<TARGET_FILE_DIR:hwsoft>")

# The host of an IPX game for the game-gathering protocol's two-process test.
add_executable(ipx_host_helper ${CMAKE_CURRENT_SOURCE_DIR}/tolm/helpers/ipx_host.cpp)
ballyard_link_all(ipx_host_helper)
add_dependencies(tests_tolm ipx_host_helper)
ballyard_build_paths(tests_tolm IPX_HOST_HELPER "$<TARGET_FILE:ipx_host_helper>")

# The master-server service loads the client library by the path the tests give it.
add_dependencies(tests_tolm mastlink)
ballyard_build_paths(tests_tolm MASTLINK_PATH "$<TARGET_FILE:mastlink>")
