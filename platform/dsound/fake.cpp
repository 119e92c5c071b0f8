// The hand-driven device.
#include "platform/dsound/fake.h"

#include <cstddef>
#include <vector>

namespace {

DSOUND_FakeSetup setup;
// Follows the last start that succeeded and sizes the block in DSOUND_fakeplay; it is 2 before the
// first one.
uint32_t channels = 2;
uint32_t revives;
bool isopen;
bool recordingnow;
std::vector<int16_t> played;

int32_t fakeopen(DSOUND_Caps* caps) {
    // A configured failure returns before caps and isopen change, so a refused open leaves both as
    // they were.
    if (setup.openresult != DSOUND_OK) return setup.openresult;
    *caps = setup.caps;
    isopen = true;
    return DSOUND_OK;
}

int32_t fakestart(uint32_t, uint32_t c) {
    if (setup.startresult != DSOUND_OK) return setup.startresult;
    channels = c;
    return DSOUND_OK;
}

void fakerevive() { ++revives; }
void fakeclose() { isopen = false; }
int32_t fakerecord(uint32_t, uint16_t) {
    if (setup.recordresult != DSOUND_OK) return setup.recordresult;
    recordingnow = true;
    return DSOUND_OK;
}
void fakeendrecord() { recordingnow = false; }

const DSOUND_Device fake = {"fake", fakeopen, fakestart, fakerevive, fakeclose, fakerecord, fakeendrecord};

}  // namespace

void DSOUND_usefake(const DSOUND_FakeSetup& s) {
    setup = s;
    revives = 0;
    DSOUND_usedevice(&fake);
}

const DSOUND_Device* DSOUND_fakedevice() { return &fake; }

const int16_t* DSOUND_fakeplay(uint32_t frames) {
    // Samples are counted per channel: 256 frames of 2 channels make 512. They start at zero, so
    // whatever DSOUND_pull leaves unwritten reads as silence and not as the previous block.
    played.assign(static_cast<size_t>(frames) * channels, 0);
    DSOUND_pull(played.data(), frames);
    return played.data();
}

uint32_t DSOUND_fakerevives() { return revives; }
void DSOUND_fakerecord(const void* data, uint32_t bytes) { DSOUND_push(data, bytes); }
bool DSOUND_fakerecording() { return recordingnow; }
bool DSOUND_fakeopen() { return isopen; }
