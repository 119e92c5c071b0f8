# Programs the runtime's tests start as separate processes.
add_executable(single_instance_helper ${CMAKE_CURRENT_SOURCE_DIR}/tolm/helpers/single_instance.cpp)
ballyard_link_all(single_instance_helper)
add_dependencies(tests_tolm single_instance_helper)
target_compile_definitions(tests_tolm PRIVATE SINGLE_INSTANCE_HELPER="$<TARGET_FILE:single_instance_helper>")
