#pragma once
// Internals of the voice layer shared with the play requests.
#include "sound/sound.h"
#include "sound/voice.h"

namespace voiceplay {
uint8_t nextgroup();
void stopvoice(int32_t handle);
bool valid(int32_t handle);
void setdirection(int32_t index, uint16_t direction);
int32_t pan(const SOUNDVOICE& v);  // the request pan widened and moved by the layer
uint16_t direction(int32_t pan);
void computevolume(SOUNDVOICE& v);  // outvolume, not applied
void computepitch(SOUNDVOICE& v);   // pitch, not applied
void firstsegment(SOUNDVOICE& v);   // loads segment envindex of the envelope
}  // namespace voiceplay
