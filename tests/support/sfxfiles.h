#pragma once
// The game's sound files for tests and the sample data: the effect, trigger and
// animation banks, the crowd bank, the menu music and the two speech archives, each
// sample and stream a steady tone so that what plays can be heard in the output.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/soundbank.h"

namespace sfxfiles {

constexpr int16_t TONE = 8000;

// A bank of `patches` one-shot tones (64 frames at 22,050 Hz); 0 gives a bank
// without patches.
soundfix::Bytes tonebank(int patches);
// A stream of `frames` frames of the tone in blocks of at most 1,024 frames.
soundfix::Bytes tonestream(int32_t frames, int16_t level = TONE);

// A speech archive: each stream at its byte offset, zeros between.
struct SpeechItem {
    uint32_t offset;
    int32_t frames;
};
soundfix::Bytes speecharchive(const std::vector<SpeechItem>& items);

// The frames of the items the archives hold at offsets 0 and 4,096.
constexpr int32_t FIRSTARCHIVE[2] = {1000, 2205};   // "ZYZZPBYP.BIG"
constexpr int32_t SECONDARCHIVE[2] = {1200, 4410};  // "ZZZZPBYP.BIG"
constexpr int32_t MENUFRAMES = 4410;

// The crowd layer table "zcrowd.orc": three layers of the crowd bank's first samples whose
// volumes rise with the crowd and nine presets, enough for every preset the match asks for.
soundfix::Bytes crowdlayers();

// Writes every file into the install's Audio/Sfx, Audio/Music and Audio/Speech
// folders under `root`; false when a file could not be written.
bool writeall(const std::string& root);

}  // namespace sfxfiles
