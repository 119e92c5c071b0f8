# One test loads the shared library itself, as the program would find it.
add_dependencies(tests_lobby lobbylnk)
target_compile_definitions(tests_lobby PRIVATE LOBBYLNK_LIBRARY="$<TARGET_FILE:lobbylnk>")
