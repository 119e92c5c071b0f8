# The whole match starts from the tests' prepared match, whose fixture is a GoogleTest one.
find_package(GTest REQUIRED)
target_link_libraries(${target} PRIVATE GTest::gtest)
