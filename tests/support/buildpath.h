#pragma once
// Where the build put its own programs and modules, found from the running test program.
// The build hands each test program these places relative to its own folder, so that an
// object compiled in one build folder serves every other (the compiler cache shares it).
const char* ballyard_build_path(const char* relative);
