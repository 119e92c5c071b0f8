# The renderer's tests draw through the recording render module and the software one.
add_dependencies(tests_game vexrec hwsoft)
target_compile_definitions(tests_game PRIVATE VEXREC_MODULE="$<TARGET_FILE:vexrec>"
  HWSOFT_MODULEDIR="$<TARGET_FILE_DIR:hwsoft>")
