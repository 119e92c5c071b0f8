# makesample: the sample install that `make run` starts the program on.
add_executable(makesample ${CMAKE_SOURCE_DIR}/tools/makesample.cpp)
target_link_libraries(makesample PRIVATE test_support)
ballyard_link_all(makesample)
