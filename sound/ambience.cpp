/*
 * Drives a set of sample handles from one shared state, amb, which points into the caller's
 * description buffer. Set-up checks and resolves the curves and adds the tick hook; start plays
 * the layers silently and triggers the default preset. From then on each tick moves the master
 * ramp, then the intensity, then the envelope, and finally turns the mixed index into per-layer
 * volume and bend. Calls must come in the order set-up, start, then presets, and a preset is
 * refused unless the state is 2. Ending removes the hook, so another set-up is needed before the
 * next start.
 */
#include "sound/ambience.h"

#include "sound/sound.h"
#include "sound/voice.h"

#include <cstring>

namespace {

// Static storage starts as zeros, so layers is 0 and the zero handles are not taken for playing
// voices before the first start.
SOUNDAMBIENCESTATE amb;

namespace D = SOUNDAMBIENCE;

// Built byte by byte, so host byte order and alignment do not matter; the int16 cast gives the
// sign, so FF FF reads as -1.
int32_t le16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }
uint32_t le32u(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
int32_t le32(const uint8_t* p) { return static_cast<int32_t>(le32u(p)); }

int32_t field16(uint32_t at) { return le16(amb.description + at); }
int32_t field32(uint32_t at) { return le32(amb.description + at); }
int32_t sample(int32_t layer) { return static_cast<int8_t>(amb.description[D::SAMPLES + layer]); }
// Does no range check: callers must pass 0..15. Preset 2 starts at 40 + 2 * 16 = 72.
const uint8_t* presetrecord(int32_t p) {
    return amb.description + D::PRESETS + static_cast<uint32_t>(p) * D::PRESETSIZE;
}

int32_t clamplevel(int64_t v) { return static_cast<int32_t>(v < 0 ? 0 : v > 511 ? 511 : v); }
int32_t atleast1(int64_t t) { return static_cast<int32_t>(t < 1 ? 1 : t > INT32_MAX ? INT32_MAX : t); }
// Adds through unsigned, because signed overflow would be undefined in C++.
int32_t add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// A level with its random spread, as 16.16.
int32_t randomlevel(uint32_t level, uint32_t spread) {
    // Clamping comes before the shift, so the result is at most 511 << 16 and fits an int32.
    return clamplevel(int64_t{field16(level)} + SOUND_randspread(field16(spread))) << 16;
}
// At least one tick, since the result is used as a divisor.
int32_t randomtime(uint32_t time, uint32_t spread) {
    return atleast1(int64_t{field32(time)} + SOUND_randspread(field32(spread)));
}

// The curve of a layer: the offset is counted from its own field; the whole
// curve must lie inside the description.
const int8_t* curve(uint32_t field) {
    // For layer 1 the volume field is at 300; a stored 60 puts its curve at 360, and the
    // description must then hold at least 360 + 512 = 872 bytes. The 64-bit sum keeps a wild
    // offset from wrapping past the check.
    const int64_t at = int64_t{field} + le32(amb.description + field);
    if (at < 0 || at + SOUND_AMBIENCECURVE > int64_t{amb.size}) return nullptr;
    return reinterpret_cast<const int8_t*>(amb.description + at);
}

// Slots without a voice hold -1 and are skipped. Clearing handles and count makes a repeated call
// harmless.
void stoplayers() {
    for (int32_t i = 0; i < amb.layers; ++i) {
        if (amb.handles[i] >= 0) SOUND_stop(amb.handles[i]);
        amb.handles[i] = -1;
    }
    amb.layers = 0;
}

void endhook() { SOUND_endambience(); }

// The index reads the curves; an intensity or a swell beyond 0..511 must not
// take it outside them.
int32_t ambienceindex() {
    // With both weights 256, an envelope of 200 and an intensity of 300 give (51200 + 76800) >> 9
    // = 250.
    const int64_t i =
        ((int64_t{amb.envelope >> 16} * amb.envweight) + int64_t{amb.intensity} * amb.weight) >> 9;
    return static_cast<int32_t>(i < 0 ? 0 : i > 511 ? 511 : i);
}

void apply() {
    amb.index = ambienceindex();
    for (int32_t i = 0; i < amb.layers; ++i) {
        if (amb.handles[i] < 0) continue;
        const int32_t bend = amb.bendcurves[i][amb.index];
        if (bend != amb.bends[i]) {
            amb.bends[i] = bend;
            SOUND_setbendunlocked(amb.handles[i], bend);
        }
        // The shift drops the 16 fraction bits of master and divides by 128: curve value 127 at
        // master 127 << 16 gives 126. Volume and bend are passed on only when they differ from the
        // last ones applied.
        const int32_t volume =
            static_cast<int32_t>((int64_t{amb.volumecurves[i][amb.index]} * amb.master) >> 23);
        if (volume != amb.volumes[i]) {
            amb.volumes[i] = volume;
            SOUND_setvolumeunlocked(amb.handles[i], volume);
        }
    }
}

// Master ramp; false once the fade has ended.
bool ramp() {
    if (amb.masterstep == 0) return true;
    amb.master = add(amb.master, amb.masterstep);
    if (amb.masterstep > 0) {
        if (amb.master >= amb.mastertarget) {
            amb.master = amb.mastertarget;
            amb.masterstep = 0;
        }
        return true;
    }
    // Fading down: until the target is passed the tick goes on as usual. On arrival the layers
    // stop and the state becomes 3, so later ticks return at once.
    if (amb.master > amb.mastertarget) return true;
    amb.master = amb.mastertarget;
    amb.masterstep = 0;
    stoplayers();
    amb.state = 3;
    return false;
}

// Moves at most 4 per tick and lands exactly on the target: from 0 to 10 it goes 4, 8, 10.
void moveintensity() {
    const int32_t cur = amb.intensity, target = amb.targetintensity;
    if (cur < target)
        amb.intensity = static_cast<int16_t>(cur + 4 > target ? target : cur + 4);
    else if (cur > target)
        amb.intensity = static_cast<int16_t>(cur - 4 < target ? target : cur - 4);
}

}  // namespace

const SOUNDAMBIENCESTATE* SOUND_ambience() { return &amb; }

int32_t SOUND_setupambience(int32_t bank, void* description, uint32_t size) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    if (!description || size < D::SIZE) return SOUND_EBADHANDLE;
    auto* d = static_cast<uint8_t*>(description);
    SOUND_lock();
    // Every curve a layer reads is checked before anything changes.
    const uint8_t* olddesc = amb.description;
    const uint32_t oldsize = amb.size;
    // sample and curve read through amb, so the new description is put in place before checking;
    // on failure the old pointer and size go back and the running layers are untouched.
    amb.description = d;
    amb.size = size;
    const int8_t* volumes[SOUND_AMBIENCELAYERS] = {};
    const int8_t* bends[SOUND_AMBIENCELAYERS] = {};
    for (int32_t i = 0; i < SOUND_AMBIENCELAYERS; ++i) {
        if (sample(i) < 0) continue;
        volumes[i] = curve(D::VOLUMECURVES + 4u * static_cast<uint32_t>(i));
        bends[i] = curve(D::BENDCURVES + 4u * static_cast<uint32_t>(i));
        if (!volumes[i] || !bends[i]) {
            amb.description = const_cast<uint8_t*>(olddesc);
            amb.size = oldsize;
            SOUND_unlock();
            return SOUND_EBADHANDLE;
        }
    }
    // A second set-up must not leave the old layers looping nor hook twice.
    stoplayers();
    std::memcpy(amb.volumecurves, volumes, sizeof volumes);
    std::memcpy(amb.bendcurves, bends, sizeof bends);
    d[D::PREPARED] = 1;
    amb.bank = bank;
    // 60 percent gives 307, leaving 205 for the envelope.
    amb.weight = d[D::WEIGHT] * 512 / 100;
    amb.envweight = 512 - amb.weight;
    // The hook stays registered in every state but 0, so it is added only from there.
    if (amb.state == 0) SOUND_addtickhook(SOUND_updateambience);
    amb.state = 1;
    SOUND_lib.endambience = endhook;
    SOUND_unlock();
    return SOUND_OK;
}

int32_t SOUND_startambience(int32_t level) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    if (amb.state == 0) {
        SOUND_unlock();
        return SOUND_EAMBIENCE;
    }
    stoplayers();
    amb.phase = 1;
    // With envelope, target and step all 0 in phase 1, the first tick counts as a finished fall
    // and picks a rise, unless the default preset starts a swell first.
    amb.envelope = amb.envtarget = amb.envstep = 0;
    amb.intensity = 0;
    amb.masterstep = 0;
    amb.level = static_cast<uint8_t>(level);
    amb.master = static_cast<int32_t>(static_cast<uint32_t>(level) << 16);
    for (int32_t i = 0; i < SOUND_AMBIENCELAYERS; ++i) {
        amb.volumes[i] = amb.bends[i] = -1;
        amb.handles[i] = -1;
        if (sample(i) < 0) continue;
        SOUNDPLAY p;
        SOUND_initplay(&p);
        // Silent until the next tick sets the volume from the curve.
        p.volume = 0;
        amb.handles[i] = SOUND_playsample(amb.bank, sample(i), &p);
        // One past the highest playing slot, not a count: if only layers 0 and 3 play, this is 4
        // and slots 1 and 2 stay -1.
        if (amb.handles[i] >= 0) amb.layers = i + 1;
    }
    amb.state = 2;
    // Needs state 2, so it follows the assignment above. It takes the lock again while it is held,
    // so the lock must nest. Its result is dropped: a start succeeds even when the default preset
    // is refused.
    SOUND_setambiencepreset(amb.description[D::DEFAULTPRESET]);
    SOUND_unlock();
    return SOUND_OK;
}

int32_t SOUND_setambiencepreset(int32_t preset) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    int32_t result = SOUND_OK;
    if (amb.state != 2)
        result = SOUND_EAMBIENCE;
    else if (preset < 0 || preset >= SOUND_AMBIENCEPRESETS || presetrecord(preset)[D::PRESETFLAG] == 0)
        result = SOUND_EBADHANDLE;
    if (result != SOUND_OK) {
        SOUND_unlock();
        return result;
    }
    const uint8_t* rec = presetrecord(preset);
    const int32_t ceiling = le16(rec + D::PRESETCEILING) * 65536;
    // An envelope already at the ceiling gets no new swell, but the one-shot below still plays.
    // From 300, a swell of 100 under a ceiling of 350 aims at 350.
    if (amb.envelope < ceiling) {
        const int64_t target = int64_t{amb.envelope} + int64_t{le16(rec + D::PRESETSWELL)} * 65536;
        amb.envtarget = static_cast<int32_t>(target > ceiling ? ceiling : target);
        amb.envstep = le32(rec + D::PRESETRISE);
        amb.phase = 0;
        amb.preset = preset;
    }
    const int32_t oneshot = static_cast<int8_t>(rec[D::PRESETSAMPLE]);
    if (oneshot >= 0) {
        SOUNDPLAY p;
        SOUND_initplay(&p);
        const int32_t v = amb.master >> 16;
        p.volume = static_cast<uint8_t>(v < 0 ? 0 : v > 127 ? 127 : v);
        // The handle is not kept, so stopping or fading the layers does not reach this sound.
        SOUND_playsample(amb.bank, oneshot, &p);
    }
    SOUND_unlock();
    return SOUND_OK;
}

int32_t SOUND_setambienceintensity(int32_t intensity) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    // Sets the target alone; the ticks walk the intensity towards it.
    amb.targetintensity = static_cast<int16_t>(intensity);
    return SOUND_OK;
}

int32_t SOUND_setambiencelevel(int32_t level) {
    amb.level = static_cast<uint8_t>(level);
    // After a finished fade the master stays at 0 until the next start. During a fade, clearing
    // the step cancels it and the layers go on at the new level.
    if (amb.state != 3) {
        amb.master = static_cast<int32_t>(static_cast<uint32_t>(level) << 16);
        amb.masterstep = 0;
    }
    return SOUND_OK;
}

int32_t SOUND_fadeambience(int32_t ticks) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    // Nothing sounds before a start; entering the fade there would let a later
    // tick run on a generator that was never started.
    if (amb.state >= 2) {
        if (ticks < 1) ticks = 1;
        amb.mastertarget = 0;
        // Rounded away from zero so the fade ends on its last tick, and a fade
        // from silence still ends.
        const int64_t span = int64_t{amb.master} - amb.mastertarget;
        // From 127 << 16 over 100 ticks the step is 83231: after 99 steps a little remains, and
        // the 100th passes zero and is clamped there.
        const int64_t step = span > 0 ? (span + ticks - 1) / ticks : 1;
        amb.masterstep = static_cast<int32_t>(-step);
        amb.state = 4;
    }
    SOUND_unlock();
    return SOUND_OK;
}

int32_t SOUND_stopambiencelayers() {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    if (amb.state < 2) {
        SOUND_unlock();
        return SOUND_EAMBIENCE;
    }
    stoplayers();
    // Back to set up, with curves and hook kept, so a start can follow without another set-up.
    amb.state = 1;
    SOUND_unlock();
    return SOUND_OK;
}

int32_t SOUND_endambience() {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    stoplayers();
    SOUND_removetickhook(SOUND_updateambience);
    // Goes together with removing the hook: set-up adds one whenever it finds state 0, so a hook
    // left behind would be doubled.
    amb.state = 0;
    SOUND_lib.endambience = nullptr;
    SOUND_unlock();
    return SOUND_OK;
}

void SOUND_updateambience() {
    if (amb.state != 2 && amb.state != 4) return;
    // False means the layers have just been stopped, so nothing is left to update.
    if (!ramp()) return;
    moveintensity();
    SOUND_makeambience();
    apply();
}

// Moves the envelope one step; on reaching its target it snaps to it, then draws the next target
// and step. After a swell and its fall, phases 2 and 3 alternate.
void SOUND_makeambience() {
    switch (amb.phase) {
    case 0: {
        amb.envelope = add(amb.envelope, amb.envstep);
        if (amb.envelope < amb.envtarget) return;
        amb.envelope = amb.envtarget;
        amb.envtarget = randomlevel(D::LOWLEVEL, D::LOWSPREAD);
        // If the new low target is not below the envelope, one level stands in as the distance;
        // the step stays positive and the next tick jumps straight to the target.
        const int32_t d = amb.envtarget < amb.envelope ? amb.envelope - amb.envtarget : 65536;
        const uint32_t decay = le32u(presetrecord(amb.preset) + D::PRESETDECAY);
        // A decay of 131072 gives 66 ticks. Falling from 400 to 100 then takes 297890 per tick,
        // rounded down, so it lands on the 67th.
        const int32_t t = atleast1((int64_t{decay} * 33) >> 16);
        const int32_t step = d / t;
        // A step of 0 would leave the envelope above its target for good.
        amb.envstep = step < 1 ? 1 : step;
        amb.phase = 1;
        return;
    }
    case 1:
    case 3: {
        amb.envelope = sub(amb.envelope, amb.envstep);
        if (amb.envelope > amb.envtarget) return;
        amb.envelope = amb.envtarget;
        amb.envtarget = randomlevel(D::HIGHLEVEL, D::HIGHSPREAD);
        // Rising from 100 to 300 in 200 ticks gives 65536, one level per tick. A target below the
        // envelope gives a step of zero or less, and the next tick snaps to it.
        amb.envstep = (amb.envtarget - amb.envelope) / randomtime(D::RISETIME, D::RISESPREAD);
        amb.phase = 2;
        return;
    }
    default: {
        amb.envelope = add(amb.envelope, amb.envstep);
        if (amb.envelope < amb.envtarget) return;
        amb.envelope = amb.envtarget;
        amb.envtarget = randomlevel(D::LOWLEVEL, D::LOWSPREAD);
        amb.envstep = (amb.envelope - amb.envtarget) / randomtime(D::FALLTIME, D::FALLSPREAD);
        amb.phase = 3;
        return;
    }
    }
}
