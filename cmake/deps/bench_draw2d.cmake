# The dirty-rectangle flip copies to the visible page of the software render module.
add_dependencies(${target} hwsoft)
target_compile_definitions(${target} PRIVATE HWSOFT_MODULE="$<TARGET_FILE:hwsoft>")
