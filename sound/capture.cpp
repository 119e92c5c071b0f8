// Voice capture: a looping mono capture buffer of at least three blocks and
// 300 ms, read one complete block at a time.
#include "sound/output.h"

#include "platform/dsound/dsound.h"

namespace {

DSOUND_Capture* capture;
uint32_t blockframes;
uint32_t framebytes;
uint32_t bufferframes;
uint32_t captured;  // frames the read cursor passed
uint32_t lastread;  // read cursor of the last look, frames
uint32_t taken;     // blocks handed out

}  // namespace

int32_t SOUND_opencapture(int32_t block, int32_t bits, int32_t rate) {
    if (capture) return SOUND_EALLOCATED;
    if (block <= 0 || rate <= 0 || (bits != 8 && bits != 16)) return SOUND_EFAILED;
    uint32_t blocks = static_cast<uint32_t>(rate) * 300 / 1000 / static_cast<uint32_t>(block) + 1;
    if (blocks < 3) blocks = 3;
    blockframes = static_cast<uint32_t>(block);
    framebytes = static_cast<uint32_t>(bits) / 8;
    bufferframes = blocks * blockframes;
    const int32_t r = DSOUND_opencapture(bufferframes * framebytes, static_cast<uint32_t>(rate),
                                         static_cast<uint16_t>(bits), &capture);
    if (r != DSOUND_OK) {
        capture = nullptr;
        return r == DSOUND_ALLOCATED ? SOUND_EALLOCATED : SOUND_EFAILED;
    }
    captured = lastread = taken = 0;
    return SOUND_OK;
}

int32_t SOUND_readcapture(void* dest) {
    uint32_t read = 0;
    if (!capture || DSOUND_captureposition(capture, &read) != DSOUND_OK) return SOUND_EFAILED;
    const uint32_t frames = read / framebytes;
    captured += (frames + bufferframes - lastread) % bufferframes;
    lastread = frames;
    if (captured - taken * blockframes < blockframes) return SOUND_EFAILED;
    const uint32_t at = taken * blockframes % bufferframes;
    DSOUND_captureread(capture, at * framebytes, dest, blockframes * framebytes);
    ++taken;
    return SOUND_OK;
}

int32_t SOUND_closecapture() {
    if (capture) DSOUND_closecapture(capture);
    capture = nullptr;
    return SOUND_OK;
}
