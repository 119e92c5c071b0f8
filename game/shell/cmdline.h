#pragma once
// The launch options: a windowed start, one match played directly, the lobby's launch data
// (kept by the lobby settings) and the two launch words.
#include <cstdint>

// 1 full screen (the default); the "w" switch clears it.
extern int32_t APP_FullScreenSetting;
// 0 none, 1 exhibition, 2 home-run contest, 3 home-run tournament.
extern int32_t APP_DirectPlayKind;
// 0 plain, 1 lobby launch ("QZSN"), 2 end the running instance ("KILL").
extern int32_t APP_LaunchWord;

// Never stops the program: unknown switches are ignored, a missing value changes nothing.
// Always 1.
int APP_ParseCommandLine(int argc, const char* const* argv);
