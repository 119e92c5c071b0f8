#pragma once
// The stand-in Glide 2 library: the Glide 3 stand-in's boards, unit memory, pipeline
// and call log behind Glide 2's entries, codes and fixed vertex. What the hardware is
// comes from environment variables read when asked:
//   GLIDE2X_BOARDS (1), GLIDE2X_BOARDTYPE (0), GLIDE2X_FBIREV (0x200),
//   GLIDE2X_FBMEM (megabytes, 4), GLIDE2X_TMUS (1), GLIDE2X_SLI (0),
//   GLIDE2X_VERSION ("2.43").
// Unit memory is the Glide 3 stand-in's setting, GLIDE3X_TMUMEM.
#include "platform/glide2/glide2.h"

const GLIDE2_Entries* GLIDE2_standin_entries();
