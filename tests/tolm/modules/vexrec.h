#pragma once
// The recording render module's own exports, for the tests that drive it.
#include <cstdint>

#include "tolm/pc/vexhal.h"

struct VEXREC_CALL {
    const char* entry;  // the entry's decorated name
    intptr_t args[5];
    int32_t firstvertex;  // into the vertex log
    int32_t vertexcount;
};

// extern "C" routines of the module, looked up by these names.
using VEXREC_CALLCOUNT = int32_t (*)();
using VEXREC_GETCALL = const VEXREC_CALL* (*)(int32_t index);
using VEXREC_GETVERTEX = const VEXHAL_VERTEX* (*)(int32_t index);
using VEXREC_RESET = void (*)();
using VEXREC_SETIDLE = void (*)(int32_t wanted);
using VEXREC_SETFLAGS = void (*)(uint32_t flags);  // the about record's flags
using VEXREC_SETMODES = void (*)(const VEXHAL_MODE* list, int32_t count, int32_t subtype);
using VEXREC_SETIS = void (*)(int32_t answer);

constexpr int32_t VEXREC_TEXTURERAM = 64 * 1024;
constexpr uint32_t VEXREC_SIGNATURE = 0x31434552;  // "REC1"
