#pragma once
// A device for tests: it plays only when told to, so a test moves the cursor by
// hand and reads what was played.
#include "platform/dsound/dsound.h"

struct DSOUND_FakeSetup {
    int32_t openresult;   // DSOUND_OK, or the code opening answers
    int32_t startresult;  // the primary format's answer
    DSOUND_Caps caps;
    int32_t recordresult;  // the capture's answer
};

// Installs the fake as the device objects are made on.
void DSOUND_usefake(const DSOUND_FakeSetup& setup);
const DSOUND_Device* DSOUND_fakedevice();

// Plays n frames of the primary format: the playing buffers' cursors advance by
// n frames; answers the frames played (interleaved), valid until the next call.
const int16_t* DSOUND_fakeplay(uint32_t frames);
uint32_t DSOUND_fakerevives();
bool DSOUND_fakeopen();  // between open and close
// Records bytes as the capture device would.
void DSOUND_fakerecord(const void* data, uint32_t bytes);
bool DSOUND_fakerecording();
