# The renderer's tests draw through the recording render module and the software one (also
# under the name of a render class that draws effects).
add_dependencies(tests_game vexrec hwsoft hwdx6)
ballyard_build_paths(tests_game VEXREC_MODULE "$<TARGET_FILE:vexrec>" HWSOFT_MODULEDIR "$<TARGET_FILE_DIR:hwsoft>")

# A program the shell's tests start as separate processes.
add_executable(shell_helper ${CMAKE_CURRENT_SOURCE_DIR}/game/helpers/shell_helper.cpp)
ballyard_link_all(shell_helper)
add_dependencies(tests_game shell_helper)
ballyard_build_paths(tests_game SHELL_HELPER "$<TARGET_FILE:shell_helper>")

# The peer the network session's tests start as a separate process.
add_executable(netplay_peer ${CMAKE_CURRENT_SOURCE_DIR}/game/helpers/netplay_peer.cpp)
ballyard_link_all(netplay_peer)
target_link_libraries(netplay_peer PRIVATE test_support)
add_dependencies(tests_game netplay_peer mastlink)
ballyard_build_paths(tests_game NETPLAY_PEER "$<TARGET_FILE:netplay_peer>" MASTLINK_PATH "$<TARGET_FILE:mastlink>")

# One machine of the network screens' multi-process tests: the program's start-up and front
# end, headless, following a script on its standard input.
add_executable(netpeer ${CMAKE_CURRENT_SOURCE_DIR}/game/helpers/netpeer.cpp)
# Beside the render modules, where the program's start-up finds them.
set_target_properties(netpeer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
ballyard_link_all(netpeer)
target_link_libraries(netpeer PRIVATE test_support)
add_dependencies(tests_game netpeer hwsoft)
ballyard_build_paths(tests_game NETPEER "$<TARGET_FILE:netpeer>")

# A seeded match the save tests leave, save and take up again in processes of their own.
add_executable(heldmatch ${CMAKE_CURRENT_SOURCE_DIR}/game/helpers/heldmatch.cpp)
# Beside the render modules, where the program's start-up finds them.
set_target_properties(heldmatch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
ballyard_link_all(heldmatch)
# Beside netpeer, where the tests find it.
add_dependencies(tests_game heldmatch hwsoft)

# The program itself, started by the shell's process tests.
add_dependencies(tests_game ballyard)
ballyard_build_paths(tests_game BALLYARD_PROGRAM "$<TARGET_FILE:ballyard>")

# The whole seeded match played twice by the program itself takes minutes under the sanitizers:
# its own entry, started first, with a bound to match.
add_test(NAME BallyardWholeMatch.Program COMMAND tests_game --gtest_filter=BallyardWholeMatch.*)
set_tests_properties(BallyardWholeMatch.Program PROPERTIES ENVIRONMENT BALLYARD_WHOLE_MATCH=1
                     TIMEOUT 1500 COST 100000)
# The same seed in a real window (an X server of the test's own) against the dummy drivers.
add_test(NAME BallyardWholeMatch.OnX COMMAND tests_game --gtest_filter=BallyardWholeMatchOnX.*)
set_tests_properties(BallyardWholeMatch.OnX PROPERTIES ENVIRONMENT BALLYARD_WHOLE_MATCH=1
                     TIMEOUT 1500 COST 90000)

# The program's main loop on the sample install, driven from the main menu through headless
# matches (tests/game/endtoend): each on the virtual clock, which a process reads once, in a
# process of its own; the matches take a minute or more under the sanitizers, so they start
# first and run beside the rest.
foreach(case Exhibition Playoff Club)
  add_test(NAME EndToEnd.OnTheSampleInstall.${case} COMMAND tests_game --gtest_filter=EndToEnd.${case}*)
  set_tests_properties(EndToEnd.OnTheSampleInstall.${case} PROPERTIES ENVIRONMENT BALLYARD_VIRTUAL_CLOCK=150
                       TIMEOUT 900 COST 50000)
endforeach()
