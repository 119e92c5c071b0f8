# sampledata: the sample install that `make run` starts the program on.
add_executable(sampledata ${CMAKE_SOURCE_DIR}/tools/sampledata.cpp)
target_link_libraries(sampledata PRIVATE test_support)
ballyard_link_all(sampledata)
