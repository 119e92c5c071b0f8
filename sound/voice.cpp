// Voice slots: allocation and stealing, handles and groups, the per-tick ramps,
// envelopes and modulators, and the volume and pitch they feed to the mixer.
#include "sound/voiceint.h"

#include "sound/bankfmt.h"
#include "sound/mixint.h"
#include "sound/sound.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Counts in steps of 64 so that a handle, serial plus slot, carries the slot in its low six bits:
// serial 192 and slot 5 give 197, and 197 & 63 is 5.
uint32_t serial;
uint8_t groupcounter;
uint32_t rng[6] = {0xF22D0E56u, 0x883126E9u, 0xC624DD2Fu, 0x0702C49Cu, 0x9E353F7Du, 0x6FDF3B64u};

// Entry i holds the 8-bit fraction of 2^((i + 1) / 256), so entry 127 is 106, for 1.414. The last
// entry would come to 256 and is cut to 255.
const std::array<uint8_t, 256> centstable = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const double v = std::floor(256.0 * (std::exp2((i + 1) / 256.0) - 1.0));
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(v > 255.0 ? 255.0 : v);
    }
    return t;
}();

bool inrange(int32_t i) { return SOUND_lib.voices && i >= 0 && i < SOUND_lib.voicecount; }
SOUNDVOICE& voice(int32_t i) { return SOUND_lib.voices[i]; }

// The slot may have been reused since the handle was given out, so the whole handle is compared,
// not just the slot. Linked voices hold -1 and cannot match.
bool validhandle(int32_t handle) {
    if (handle < 0) return false;
    const int32_t i = handle & 63;
    return inrange(i) && voice(i).state != 0 && voice(i).handle == handle;
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The slots of a voice's channels: itself, then its linked voices.
template <typename F>
void eachchannel(int32_t index, F f) {
    f(index);
    const SOUNDCHANNEL& c = SOUND_lib.channels[index];
    for (int k = 0; k < 3 && k + 1 < c.channels; ++k)
        if (inrange(voice(index).linked[k])) f(voice(index).linked[k]);
}

void freeslot(int32_t i) {
    SOUNDVOICE& v = voice(i);
    v.state = 0;
    v.group = 0;
    v.leader = 0;
    // The time of freeing, which SOUND_allocvoices compares to hand out the slot that has been
    // idle longest.
    v.starttick = SOUND_lib.ticks;
}

// Stops one voice's channels and frees its linked voices and itself.
void stopone(int32_t index) {
    eachchannel(index, [](int32_t slot) { SOUND_stopmixvoice(slot); });
    const SOUNDCHANNEL& c = SOUND_lib.channels[index];
    for (int k = 0; k < 3 && k + 1 < c.channels; ++k) {
        const int32_t l = voice(index).linked[k];
        // The slot is freed only if it is still a linked voice of this head, not one that has gone
        // to another sound since.
        if (inrange(l) && voice(l).handle < 0 && voice(l).head == index) freeslot(l);
    }
    SOUND_freevoice(index);
}

int32_t stophandle(int32_t handle) {
    if (!validhandle(handle)) return SOUND_EBADHANDLE;
    const int32_t head = handle & 63;
    // The voices are listed before any is stopped: freeing the head clears its group, and
    // SOUND_nextvoice would then find no further ones.
    int32_t list[64];
    int32_t n = 0, cursor = 0;
    for (int32_t i; (i = SOUND_nextvoice(head, &cursor)) >= 0;) list[n++] = i;
    for (int32_t k = 0; k < n; ++k)
        if (voice(list[k]).state != 0) stopone(list[k]);
    return head;
}

int32_t stophook(int32_t handle) { return stophandle(handle); }

// Runs change on each voice of the handle under the lock; change answers
// false to stop early (the routine then answers 0).
template <typename F>
int32_t eachvoice(int32_t handle, bool lock, F change) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    if (lock) SOUND_lock();
    int32_t result = SOUND_EBADHANDLE;
    if (validhandle(handle)) {
        const int32_t head = handle & 63;
        result = head;
        int32_t cursor = 0;
        for (int32_t i; (i = SOUND_nextvoice(head, &cursor)) >= 0;) {
            if (!change(i)) {
                result = 0;
                break;
            }
        }
    }
    if (lock) SOUND_unlock();
    return result;
}

void applydirection(int32_t index, uint16_t direction) {
    SOUNDCHANNEL& c = SOUND_lib.channels[index];
    // The high byte picks the table row, so 16,384 reads row 64. The gains reach the mixer with
    // the next SOUND_updatevolume, which SOUND_setpan and SOUND_setparameter call right after.
    c.direction = direction;
    for (int k = 0; k < 4; ++k)
        c.gains[k] = static_cast<float>(SOUND_lib.pangains[direction >> 8][k]) / 127.0f;
}

int32_t panused(const SOUNDVOICE& v) {
    int32_t p = v.requestpan;
    // Widening works on the distance from the centre at 64, then the layer shifts the result:
    // request 74, width 2 and layer pan 54 give 84 and then 74.
    if (v.panwidth != 1) p = (p - 64) * v.panwidth + 64;
    return clamp(p + v.layerpan - 64, 0, 127);
}

// Centre 64 is direction 0, 127 is 16,128, almost fully right, and 0 wraps round to 49,152 on the
// left.
uint16_t pandirection(int32_t pan) { return static_cast<uint16_t>(static_cast<uint32_t>(pan - 64) * 256u); }

void loadsegment(SOUNDVOICE& v) {
    int32_t duration, target;
    SOUND_envelopesegment(reinterpret_cast<const uint8_t*>(v.envelope), v.envindex, &duration, &target);
    // A negative duration holds for as long as the count can run; dividing by that many ticks
    // gives a step of 0, so the level stays.
    v.envcount = duration < 0 ? 2147483647 : duration;
    // The step starts from the level actually reached, so what the division cuts off does not pile
    // up: 0 to 127 in 100 ticks steps by 83,230 and ends 72 short, and the next segment sets out
    // from there.
    v.envstep = static_cast<int32_t>((static_cast<int64_t>(target) * 65536 - v.envlevel) / v.envcount);
}

}  // namespace

uint32_t SOUND_random() {
    // Adds along the six words with carry, then counts them up as one 192-bit number with w[5]
    // lowest, so that even an all-zero state moves on.
    uint32_t* w = rng;
    const uint32_t old4 = w[4];
    w[4] += w[5];
    uint32_t carry = (w[4] < old4 || w[4] < w[5]) ? 1 : 0;
    for (int k = 3; k >= 0; --k) {
        const uint32_t old = w[k];
        w[k] = w[k] + w[k + 1] + carry;
        carry = w[k] < old ? 1 : 0;
    }
    for (int k = 5; k >= 0; --k)
        if (++w[k] != 0) break;
    return w[0];
}

int32_t SOUND_randspread(int32_t range) {
    // r runs from -16,384 to 16,383, so a range of 100 gives -100 to 99. The cap of 65,536 keeps
    // the product within 32 bits.
    range = clamp(range, 0, 65536);
    const int32_t r = static_cast<int32_t>(SOUND_random() & 0x7FFF) - 16384;
    return (r * range) >> 14;
}

int32_t SOUND_pitchfromcents(int32_t c) {
    // 4,096 is 1.0. Whole octaves shift f and the rest goes through the table: 1,800 cents doubles
    // f to 8,192 and leaves 600, which reads entry 127 (106) and gives (106 + 256) * 8,192 / 256 =
    // 11,584.
    uint32_t f = 4096;
    if (c >= 1200) {
        for (int32_t n = c / 1200; n > 0; --n) f <<= 1;
        c %= 1200;
    }
    if (c <= -1200) {
        const int32_t n = -c / 1200;
        f = n >= 32 ? 0 : f >> n;
        c += n * 1200;
    }
    // 13,981 / 65,536 is close to 256 / 1,200, the table steps in a cent. The shift rounds down,
    // so -1,199 would give -256; the limit makes it -255.
    int32_t i = (c * 13981) >> 16;
    if (i < -255) i = -255;
    if (i >= 0) return static_cast<int32_t>(((centstable[static_cast<size_t>(i)] + 256u) * f) >> 8);
    // A negative offset reads the table from its upper end, as if an octave higher, and the extra
    // bit of shift takes that octave off again.
    return static_cast<int32_t>(((centstable[static_cast<size_t>(256 + i)] + 256u) * f) >> 9);
}

void SOUND_resetvoices() {
    if (SOUND_lib.voices)
        std::memset(SOUND_lib.voices, 0, sizeof(SOUNDVOICE) * static_cast<size_t>(SOUND_lib.voicecount));
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i) {
        SOUNDVOICE& v = voice(i);
        v.handle = -1;
        // Zero would name slot 0 as a link or head, so "none" is written as 255.
        v.linked[0] = v.linked[1] = v.linked[2] = 255;
        v.head = 255;
    }
    if (SOUND_lib.banks)
        std::memset(SOUND_lib.banks, 0, sizeof(SOUNDBANK) * static_cast<size_t>(SOUND_lib.bankcount));
    SOUND_lib.stopsound = stophook;
    SOUND_lib.tick = SOUND_tick;
}

int32_t SOUND_voiceindex(int32_t handle) { return validhandle(handle) ? (handle & 63) : SOUND_EBADHANDLE; }

int32_t SOUND_nextvoice(int32_t index, int32_t* cursor) {
    if (!inrange(index)) return -1;
    const SOUNDVOICE& head = voice(index);
    // Without a group the handle has this one voice, and the cursor just records that it was given
    // out. Its linked channels are not listed.
    if (head.group == 0) {
        if (*cursor > 0) return -1;
        *cursor = 1;
        return index;
    }
    for (int32_t i = *cursor; i < SOUND_lib.voicecount; ++i) {
        const SOUNDVOICE& v = voice(i);
        if (v.group == head.group && v.state == 1 && validhandle(v.handle)) {
            *cursor = i + 1;
            return i;
        }
    }
    *cursor = SOUND_lib.voicecount;
    return -1;
}

int32_t SOUND_allocvoices(int32_t n, int32_t priority, int32_t* handle) {
    const int32_t count = SOUND_lib.voicecount;
    if (n < 1 || n > 4 || !SOUND_lib.voices) return SOUND_ENOFREE;
    serial += 64;
    // Handles must not be negative: errors and linked voices are told apart from them by the sign.
    if (static_cast<int32_t>(serial) < 0) serial = 0;
    int32_t taken[4];
    bool used[64] = {};
    int32_t found = 0;
    for (; found < n; ++found) {
        int32_t best = -1;
        for (int32_t i = 0; i < count; ++i) {
            const SOUNDVOICE& v = voice(i);
            if (used[i] || v.state != 0) continue;
            if (best < 0 || v.starttick < voice(best).starttick) best = i;
        }
        if (best < 0) break;
        used[best] = true;
        taken[found] = best;
    }
    for (; found < n; ++found) {
        int32_t best = -1;
        for (int32_t i = 0; i < count; ++i) {
            const SOUNDVOICE& v = voice(i);
            // Reached when free slots run out: the lowest priority goes first, the oldest among
            // equals, and voices from SOUND_STREAMPRIORITY up are left alone.
            if (used[i] || v.priority >= SOUND_STREAMPRIORITY) continue;
            const SOUNDVOICE* b = best < 0 ? nullptr : &voice(best);
            if (!b || v.priority < b->priority || (v.priority == b->priority && v.starttick < b->starttick))
                best = i;
        }
        if (best < 0) break;
        used[best] = true;
        taken[found] = best;
    }
    // Nothing has been stopped so far, so a request that cannot be met in full leaves the playing
    // sounds as they are.
    if (found < n) return SOUND_ENOFREE;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = taken[k];
        SOUNDVOICE& v = voice(i);
        // Stopping one sound can free several of the taken slots. A voice goes together with its
        // whole sound: a head through its own handle, a linked one through its head's.
        if (v.state == 0) continue;
        if (v.handle >= 0)
            stophandle(v.handle);
        else if (inrange(v.head))
            stophandle(voice(v.head).handle);
        if (v.state != 0) stopone(i);
    }
    const int32_t head = taken[0];
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = taken[k];
        SOUNDVOICE& v = voice(i);
        // The head comes first in taken, so it is cleared before later turns write their links
        // into it. Clearing also leaves envcount and envsegments at 0, and SOUND_tick would stop
        // such a voice, so the envelope has to be set up before the next tick.
        std::memset(&v, 0, sizeof v);
        v.state = 1;
        v.starttick = SOUND_lib.ticks;
        v.priority = static_cast<uint8_t>(priority);
        v.linked[0] = v.linked[1] = v.linked[2] = 255;
        v.bank = -1;
        v.pitchmul = 4096;
        v.handle = k == 0 ? static_cast<int32_t>(serial) + i : -1;
        v.head = k == 0 ? 255 : static_cast<uint8_t>(head);
        if (k > 0) voice(head).linked[k - 1] = static_cast<uint8_t>(i);
        SOUNDCHANNEL& c = SOUND_lib.channels[i];
        c.linked[0] = c.linked[1] = c.linked[2] = 255;
        c.head = k == 0 ? 255 : static_cast<uint8_t>(head);
        c.channels = static_cast<uint8_t>(n);
        c.kind = 0;
        if (k > 0) SOUND_lib.channels[head].linked[k - 1] = static_cast<uint8_t>(i);
    }
    *handle = voice(head).handle;
    return head;
}

void SOUND_freevoice(int32_t index) {
    if (!inrange(index)) return;
    SOUNDVOICE& v = voice(index);
    if (v.group == 0) {
        freeslot(index);
        return;
    }
    int32_t left = 0, leader = -1;
    // Counts the voices of the group that still hold a handle, this one and an ended leader
    // included; linked voices have handle -1 and stay out.
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i) {
        const SOUNDVOICE& o = voice(i);
        if (o.group != v.group || o.state == 0 || !validhandle(o.handle)) continue;
        ++left;
        if (o.leader) leader = i;
    }
    if (left <= 1) {
        freeslot(index);
    } else if (leader >= 0 && leader != index && voice(leader).state == 2 && left == 2) {
        // The last sounding voice goes, and the slot of the ended leader, kept for its handle,
        // goes with it.
        freeslot(leader);
        freeslot(index);
    } else if (leader == index && v.state == 1) {
        // The leader ends before its group: state 2 keeps the slot taken and the handle valid, so
        // calls through it still reach the others.
        v.state = 2;
    } else {
        freeslot(index);
    }
}

void voiceplay::computevolume(SOUNDVOICE& v) {
    // 2,048,383 is 127 cubed, which brings four values on a scale of 127 back to one: 64 with the
    // other three at 127 gives 64.
    int64_t x = static_cast<int64_t>(v.volume >> 16) * (v.envlevel >> 16) * v.layergain *
                SOUND_lib.mastervolume / 2048383;
    int32_t out =
        static_cast<int32_t>(clamp(static_cast<int32_t>(x < -128 ? -128 : (x > 127 ? 127 : x)), -128, 127));
    if (v.tremolo) out = v.tremolo[v.tremopos] * out / 127;
    // Has to come before the curve, which is indexed with the result.
    out = clamp(out, 0, 127);
    if (v.volumecurve) out = clamp(v.volumecurve[out], 0, 127);
    v.outvolume = static_cast<uint8_t>(out);
}

void SOUND_updatevolume(int32_t index) {
    SOUNDVOICE& v = voice(index);
    voiceplay::computevolume(v);
    const float volume = static_cast<float>(v.outvolume) / 127.0f;
    eachchannel(index, [volume](int32_t slot) {
        if (SOUND_lib.channels[slot].kind == 0) SOUND_setgains(slot, volume, SOUND_lib.channels[slot].gains);
    });
}

void voiceplay::computepitch(SOUNDVOICE& v) {
    // 0 marks the cache stale. It covers base pitch, bend and vibrato, so whoever changes one of
    // those must clear it; pitchmul is applied outside it and needs no clearing.
    if (v.pitchcache == 0) {
        int32_t cents = v.basepitch;
        if (v.bendrange != 0) {
            const int32_t b = v.bendcurve ? v.bendcurve[v.bend & 127] : v.bend;
            // With 64 as centre and a range of 200 cents, bend 0 gives -200 and bend 127 gives
            // 196.
            cents += ((b - 64) * v.bendrange) >> 6;
        }
        if (v.vibrato) cents += ((v.vibrato[v.vibratopos] - 64) * v.vibratodepth) >> 6;
        v.pitchcache = static_cast<uint16_t>(SOUND_pitchfromcents(cents));
    }
    v.pitch = static_cast<uint16_t>((static_cast<uint32_t>(v.pitchmul) * v.pitchcache) >> 12);
}

void SOUND_updatepitch(int32_t index) {
    SOUNDVOICE& v = voice(index);
    voiceplay::computepitch(v);
    const uint32_t outrate = static_cast<uint32_t>(SOUND_mixer.rate > 0 ? SOUND_mixer.rate : 22050);
    eachchannel(index, [&](int32_t slot) {
        if (SOUND_lib.channels[slot].kind != 0) return;
        // final / 4,096 x rate / output rate x 65,536, rounded, at most 8.0.
        const uint64_t num = static_cast<uint64_t>(v.pitch) * SOUND_lib.channels[slot].rate * 16u;
        // A 22,050 Hz sample at pitch 4,096 on a 44,100 Hz output steps by 32,768, half a frame.
        uint64_t step = (2 * num + outrate) / (2 * outrate);
        if (step > 0x80000u) step = 0x80000u;
        SOUND_setstep(slot, static_cast<uint32_t>(step));
    });
}

void SOUND_updatesend(int32_t index) {
    const SOUNDVOICE& v = voice(index);
    const int32_t send = v.requestsend * v.layersend * SOUND_lib.effects[0].level / 16129;
    const float level = static_cast<float>(send) / 127.0f;
    eachchannel(index, [level](int32_t slot) {
        if (SOUND_lib.channels[slot].kind == 0) SOUND_setsend(slot, level);
    });
}

void SOUND_voiceend(int32_t slot) {
    if (!inrange(slot)) return;
    SOUNDVOICE& v = voice(slot);
    // The end of a linked channel is ignored; the end of the head stops all its channels together.
    if (v.state != 1 || v.handle < 0) return;
    stopone(slot);
}

void SOUND_tick() {
    ++SOUND_lib.ticks;
    for (int32_t i = 0; i < SOUND_lib.tickhookcount; ++i) SOUND_lib.tickhooks[i]();
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i) {
        SOUNDVOICE& v = voice(i);
        // Linked voices follow their head through eachchannel, and an ended leader has nothing
        // left to run.
        if (v.state != 1 || v.handle < 0) continue;
        bool changed = false;
        if (v.vibrato) {
            v.vibratopos = static_cast<uint8_t>((v.vibratopos + 1) % v.vibratolen);
            v.pitchcache = 0;
            SOUND_updatepitch(i);
        }
        if (v.tremolo) {
            v.tremopos = static_cast<uint8_t>((v.tremopos + 1) % v.tremolen);
            changed = true;
        }
        if (v.rampstep != 0) {
            v.volume =
                static_cast<int32_t>(static_cast<uint32_t>(v.volume) + static_cast<uint32_t>(v.rampstep));
            if (v.rampstep > 0 ? v.volume >= v.ramptarget : v.volume <= v.ramptarget) {
                v.volume = v.ramptarget;
                v.rampstep = 0;
            }
            changed = true;
            // A fade to a target below 0 ends the sound, whereas a fade to 0 leaves it playing
            // silently. The slot is given up here, hence the continue.
            if (v.volume < 0) {
                stophandle(v.handle);
                continue;
            }
        }
        // The step comes before the count test, so a segment loaded in this loop gets all its
        // steps: a count of 3 drops to 2 at once, two ticks step and leave 0, and the third steps
        // and loads the next segment.
        if (v.envstep != 0) {
            v.envlevel += v.envstep;
            changed = true;
        }
        if (v.envcount == 0) {
            ++v.envindex;
            if (v.envindex >= v.envsegments) {
                stophandle(v.handle);
                continue;
            }
            loadsegment(v);
        }
        --v.envcount;
        if (changed) SOUND_updatevolume(i);
    }
}

// ---- Playing sounds ------------------------------------------------------

int32_t SOUND_stop(int32_t handle) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    const int32_t r = stophandle(handle);
    SOUND_unlock();
    return r;
}

int32_t SOUND_isdone(int32_t handle) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    const int32_t r = validhandle(handle) ? 0 : 1;
    SOUND_unlock();
    return r;
}

namespace {
int32_t setvolume(int32_t handle, int32_t volume, bool lock) {
    const int32_t target = clamp(volume, 0, 127) << 16;
    return eachvoice(handle, lock, [target](int32_t i) {
        SOUNDVOICE& v = voice(i);
        if (v.volume == target) return false;
        v.volume = target;
        // Ends a fade in progress, which would otherwise pull the volume away again on the next
        // tick.
        v.ramptarget = target;
        v.rampstep = 0;
        SOUND_updatevolume(i);
        return true;
    });
}

int32_t setbend(int32_t handle, int32_t value, bool lock) {
    const uint8_t b = static_cast<uint8_t>(clamp(value, 0, 127));
    return eachvoice(handle, lock, [b](int32_t i) {
        SOUNDVOICE& v = voice(i);
        if (v.bend == b || v.bendrange == 0) return false;
        v.bend = b;
        v.pitchcache = 0;
        SOUND_updatepitch(i);
        return true;
    });
}
}  // namespace

int32_t SOUND_setvolume(int32_t handle, int32_t volume) { return setvolume(handle, volume, true); }
int32_t SOUND_setvolumeunlocked(int32_t handle, int32_t volume) { return setvolume(handle, volume, false); }
int32_t SOUND_setbend(int32_t handle, int32_t value) { return setbend(handle, value, true); }
int32_t SOUND_setbendunlocked(int32_t handle, int32_t value) { return setbend(handle, value, false); }

int32_t SOUND_fadevolume(int32_t handle, int32_t ticks, int32_t volume) {
    if (ticks < 1) ticks = 1;
    // Capped at the top only: a negative volume asks SOUND_tick to stop the sound when the fade
    // ends. From 127 to -1 in 128 ticks the step is exactly -65,536.
    const int32_t target = (volume > 127 ? 127 : volume) * 65536;
    return eachvoice(handle, true, [=](int32_t i) {
        SOUNDVOICE& v = voice(i);
        v.ramptarget = target;
        v.rampstep = static_cast<int32_t>((static_cast<int64_t>(target) - v.volume) / ticks);
        // A step that rounds to 0 would mean no fade at all, so slow fades move by the least unit.
        if (v.rampstep == 0 && v.volume != target) v.rampstep = target > v.volume ? 1 : -1;
        return true;
    });
}

int32_t SOUND_setpitch(int32_t handle, int32_t factor) {
    const uint16_t f = static_cast<uint16_t>(clamp(factor, 0, 65535));
    return eachvoice(handle, true, [f](int32_t i) {
        SOUNDVOICE& v = voice(i);
        if (v.pitchmul == f) return false;
        v.pitchmul = f;
        SOUND_updatepitch(i);
        return true;
    });
}

int32_t SOUND_setparameter(int32_t handle, int32_t azimuth, int32_t elevation) {
    (void)clamp(elevation, -16384, 16383);  // hardware voices only
    const uint16_t a = static_cast<uint16_t>(azimuth);
    return eachvoice(handle, true, [a](int32_t i) {
        if (SOUND_lib.channels[i].channels != 1) return true;
        applydirection(i, a);
        SOUND_updatevolume(i);
        return true;
    });
}

int32_t SOUND_setpan(int32_t handle, int32_t pan) {
    const uint8_t p = static_cast<uint8_t>(clamp(pan, 0, 127));
    return eachvoice(handle, true, [p](int32_t i) {
        SOUNDVOICE& v = voice(i);
        // Stored for multichannel voices too, although their gains are left alone.
        v.requestpan = p;
        if (SOUND_lib.channels[i].channels != 1) return true;
        applydirection(i, pandirection(panused(v)));
        SOUND_updatevolume(i);
        return true;
    });
}

uint64_t SOUND_activevoices() {
    if (!SOUND_lib.initialised) return 0;
    SOUND_lock();
    uint64_t mask = 0;
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i)
        if (voice(i).state != 0) mask |= uint64_t{1} << i;
    SOUND_unlock();
    return mask;
}

int32_t SOUND_setmastervolume(int32_t volume) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    SOUND_lib.mastervolume = static_cast<uint8_t>(clamp(volume, 0, 127));
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i)
        if (voice(i).state == 1 && voice(i).handle >= 0) SOUND_updatevolume(i);
    SOUND_unlock();
    return SOUND_OK;
}

// ---- Play requests (used by the bank module) -----------------------------

namespace voiceplay {
uint8_t nextgroup() {
    // 0 means no group and is skipped. With at most 64 voices one of the other 255 numbers is
    // free, so the search ends early.
    for (int tries = 0; tries < 256; ++tries) {
        if (++groupcounter == 0) continue;
        bool inuse = false;
        for (int32_t i = 0; i < SOUND_lib.voicecount && !inuse; ++i)
            inuse = voice(i).state != 0 && voice(i).group == groupcounter;
        if (!inuse) return groupcounter;
    }
    return groupcounter;
}
// Takes no lock, unlike SOUND_stop.
void stopvoice(int32_t handle) { stophandle(handle); }
bool valid(int32_t handle) { return validhandle(handle); }
void setdirection(int32_t index, uint16_t direction) { applydirection(index, direction); }
int32_t pan(const SOUNDVOICE& v) { return panused(v); }
uint16_t direction(int32_t pan) { return pandirection(pan); }
void firstsegment(SOUNDVOICE& v) { loadsegment(v); }
}  // namespace voiceplay
