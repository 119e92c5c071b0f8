# One test loads the shared library itself, as the program would find it.
add_dependencies(tests_lobby lobbylnk)
ballyard_build_paths(tests_lobby LOBBYLNK_LIBRARY "$<TARGET_FILE:lobbylnk>")
