// Positional sound: panning and attenuation from the live camera, the play helpers that
// scale by the effects and crowd volumes, and the crowd-scaled random values.
#include <bit>
#include <cstdint>

#include "game/broadcast/camera.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/sfx.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "sound/ambience.h"
#include "sound/voice.h"
#include "tolm/cmn/maths.h"

// Turns world positions into a direction and a volume relative to the live camera and starts
// sounds with them. Effects use a fresh play record each time, while crowd sounds share one that
// has to be initialised first. A crowd reaction is placed once, and its stored angle and volume
// serve the notes that follow. Loop voices are updated again from the ball's position, and the
// crowd level steers the random values at the end.
GAMEAUDIO_Crowd GAMEAUDIO_crowd{0, 0, 0, 0, 0, 0, 0, 0, 0, {-1, -1}, {0, 0}};

namespace {

// Fields set for one play carry over to the next, so each crowd routine sets the note it needs.
SOUNDPLAY crowdRecord{};  // shared by the crowd notes and groups

// A 16.16 product rounded to nearest: setting 0x8000 times 101 is 50.5, and adding bit 15 makes it
// 51.
int32_t roundedProduct(int32_t setting, int32_t v) {
    const int64_t x = static_cast<int64_t>(setting) * v;
    return static_cast<int32_t>((x >> 16) + ((x >> 15) & 1));
}

uint8_t spread() { return SETTINGS_block.hardwareEffects ? 127 : 0; }

uint8_t clampVolume(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 127 ? 127 : v); }

void freshRecord(SOUNDPLAY* record) {
    SOUND_initplay(record);
    record->bank = static_cast<int8_t>(SFX_State().mainSlot);
    record->send = spread();
}

// Only sample and volume are set here; bank, send, note and direction must already be in the
// record.
int32_t play(SOUNDPLAY* record, int32_t sample, int32_t volume) {
    record->sample = sample;
    record->volume = clampVolume(volume);
    return SOUND_play(record);
}

// A stand point: one draw picks the stand, then x and z within it.
void standPoint(int32_t point[3], const int32_t odd[4], const int32_t even[4], int32_t dx, int32_t dz) {
    // A box is lowest x, highest x, lowest z, highest z; the offsets are added after the draw.
    const int32_t* box = (APP_Rand() & 1) ? odd : even;
    point[0] = GAMEAUDIO_RandomInRange(box[0], box[1]) + dx;
    point[1] = 0;
    point[2] = GAMEAUDIO_RandomInRange(box[2], box[3]) + dz;
}

}  // namespace

int32_t GAMEAUDIO_EffectScaled(int32_t v) { return roundedProduct(SETTINGS_block.effectsVolume, v); }

// At a setting of 65536, a volume of 90 becomes 45, or 30 with hardware effects on.
int32_t GAMEAUDIO_CrowdScaled(int32_t v) {
    const int32_t x = roundedProduct(SETTINGS_block.crowdVolume, v);
    return SETTINGS_block.hardwareEffects ? x / 3 : x / 2;
}

// Writes the direction into the record and returns the distance for the caller to attenuate with.
// The elevation is not touched, so it keeps what the record's initialisation gave it.
int32_t GAMEAUDIO_PanFromCamera(SOUNDPLAY* record, const int32_t p[3]) {
    const CameraView& live = CAMERA_State.live;
    const int32_t d[3] = {
        static_cast<int32_t>(static_cast<uint32_t>(p[0]) - static_cast<uint32_t>(live.pos[0])),
        static_cast<int32_t>(static_cast<uint32_t>(p[1]) - static_cast<uint32_t>(live.pos[1])),
        static_cast<int32_t>(static_cast<uint32_t>(p[2]) - static_cast<uint32_t>(live.pos[2]))};
    const int32_t distance = FIXED_length3(d);
    // A point straight above, below or at the camera has no horizontal direction, so 0 is used.
    const int32_t angle = (d[0] == 0 && d[2] == 0) ? 0 : FIXED_atan2_16(d[0], d[2]);
    // The cast to 16 bits wraps the sum within one turn: 0xF000 + 0x2000 becomes 0x1000.
    record->azimuth = static_cast<uint16_t>(static_cast<uint32_t>(angle) + static_cast<uint32_t>(live.yaw));
    record->explicitdirection = 1;
    return distance;
}

// Distances below 16, -1 included, leave v alone, which also keeps the divisor from being 0. Up to
// 815 the quotient is no less than v and is capped to it; v = 64 at 1600 gives 50 * 64 / 100 = 32.
int32_t GAMEAUDIO_AttenuateByDistance(int32_t v, int32_t distance) {
    if (distance == -1 || distance < 16) return v;
    const int32_t x = static_cast<int32_t>(50LL * v / (distance / 16));
    return x < 0 ? 0 : x > v ? v : x;
}

namespace {
void (*playObserver)(int32_t, int32_t) = nullptr;
}

// Callers report before the suppression test, so the observer also sees plays that are then
// dropped, with the volume as requested and not as scaled.
void GAMEAUDIO_NotePlay(int32_t sample, int32_t volume) {
    if (playObserver) playObserver(sample, volume);
}

void GAMEAUDIO_SetPlayObserverForTest(void (*observer)(int32_t, int32_t)) { playObserver = observer; }

// Unlike the placed sounds, one whose scaled volume is 0 is still started.
int32_t GAMEAUDIO_PlaySample(int32_t sample, int32_t v) {
    GAMEAUDIO_NotePlay(sample, v);
    if (GAMEAUDIO_AreEffectsSuppressed()) return -1;
    SOUNDPLAY record;
    freshRecord(&record);
    return play(&record, sample, GAMEAUDIO_EffectScaled(v));
}

namespace {

// A fresh record panned from p, attenuated and then scaled; nothing when it comes to 0.
int32_t playPlaced(int32_t sample, int32_t v, const int32_t p[3], int32_t (*scale)(int32_t)) {
    GAMEAUDIO_NotePlay(sample, v);
    if (GAMEAUDIO_AreEffectsSuppressed()) return -1;
    SOUNDPLAY record;
    freshRecord(&record);
    const int32_t distance = GAMEAUDIO_PanFromCamera(&record, p);
    // Attenuation works on the requested volume; the setting is applied to its result.
    const int32_t volume = scale(GAMEAUDIO_AttenuateByDistance(v, distance));
    if (volume <= 0) return -1;
    return play(&record, sample, volume);
}

}  // namespace

int32_t GAMEAUDIO_PlayAt(int32_t sample, int32_t v, const int32_t p[3]) {
    return playPlaced(sample, v, p, GAMEAUDIO_EffectScaled);
}

int32_t GAMEAUDIO_PlayCrowdSampleAt(int32_t sample, int32_t v, const int32_t p[3]) {
    return playPlaced(sample, v, p, GAMEAUDIO_CrowdScaled);
}

// Takes the volume before the sample, the reverse of GAMEAUDIO_PlayAt. The direction comes from
// the caller and is set on the voice once it has started; a distance of -1 plays without
// attenuation.
int32_t GAMEAUDIO_PlayPannedSample(int32_t v, int32_t sample, int32_t parameter1, int32_t parameter2,
                                   int32_t distance) {
    GAMEAUDIO_NotePlay(sample, v);
    if (GAMEAUDIO_AreEffectsSuppressed()) return -1;
    const int32_t volume = GAMEAUDIO_AttenuateByDistance(GAMEAUDIO_EffectScaled(v), distance);
    if (volume <= 0) return -1;
    SOUNDPLAY record;
    freshRecord(&record);
    const int32_t handle = play(&record, sample, volume);
    if (handle >= 0) SOUND_setparameter(handle, parameter1, parameter2);
    return handle;
}

// Must run before the crowd sounds. Bank and send are taken as they stand now, so a later change
// to either needs another call.
void GAMEAUDIO_InitCrowdRecord() { freshRecord(&crowdRecord); }

// Starts the voice at volume 0 and returns its handle, through which it can be raised later.
int32_t GAMEAUDIO_StartCrowdSilent(int32_t sample) {
    if (GAMEAUDIO_AreEffectsSuppressed()) return -1;
    crowdRecord.note = 60;
    return play(&crowdRecord, sample, 0);
}

int32_t GAMEAUDIO_PlayCrowdNote(int32_t note, int32_t sample) {
    if (GAMEAUDIO_AreEffectsSuppressed()) return -1;
    const GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    crowdRecord.note = static_cast<uint8_t>(note);
    // With the setting at 65536 and no hardware effects, a reaction volume of 64 scales to 32 and
    // then to 28.
    const int32_t handle = play(&crowdRecord, sample, GAMEAUDIO_CrowdScaled(c.reactionVolume) * 112 / 127);
    if (handle >= 0) SOUND_setparameter(handle, c.reactionAngle, c.reactionParameter);
    // The record is shared, so the note goes back to 60 for the next crowd sound.
    crowdRecord.note = 60;
    return handle;
}

// Plays nothing: it stores angle, elevation and volume, and GAMEAUDIO_PlayCrowdNote uses them
// until the next placement.
void GAMEAUDIO_PlaceCrowdReaction() {
    int32_t point[3];
    GAMEAUDIO_RandomStandPoint(point);
    SOUNDPLAY record;
    SOUND_initplay(&record);
    const int32_t distance = GAMEAUDIO_PanFromCamera(&record, point);
    GAMEAUDIO_crowd.reactionAngle = record.azimuth;
    GAMEAUDIO_crowd.reactionParameter = record.elevation;
    GAMEAUDIO_crowd.reactionVolume = GAMEAUDIO_AttenuateByDistance(64, distance);
}

int32_t GAMEAUDIO_PlayFlashSound() { return GAMEAUDIO_PlaySample(GAMEAUDIO_RandomInRange(71, 76), 32); }

// A volume of -1 draws one from the crowd level. The pan drawn here stays in the shared record for
// later crowd plays.
int32_t GAMEAUDIO_PlayCrowdGroup(int32_t v, int32_t sample) {
    if (GAMEAUDIO_AreEffectsSuppressed()) return -1;
    if (v == -1) v = GAMEAUDIO_CrowdVolumeA();
    crowdRecord.note = 60;
    crowdRecord.pan = clampVolume(GAMEAUDIO_CrowdVolumeB());
    return play(&crowdRecord, sample, GAMEAUDIO_CrowdScaled(v) * 112 / 127);
}

int32_t GAMEAUDIO_PlayCrowdSample(int32_t v, int32_t sample) {
    if (GAMEAUDIO_AreEffectsSuppressed()) return -1;
    if (v == -1) v = GAMEAUDIO_CrowdVolumeA();
    // Half the share a group gets, and a result of 0 is dropped instead of played.
    const int32_t volume = GAMEAUDIO_CrowdScaled(v) * 56 / 127;
    if (volume <= 0) return -1;
    crowdRecord.note = 60;
    return play(&crowdRecord, sample, volume);
}

void GAMEAUDIO_UpdateLoopVoices() {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    SOUNDPLAY record;
    int32_t distance = -1;
    bool panned = false;
    for (int32_t i = 0; i < 2; ++i) {
        if (c.loopVoice[i] < 0 || SOUND_isdone(c.loopVoice[i]) != 0) continue;
        // Both voices follow the ball, so the direction is worked out once, and not at all when
        // neither is playing.
        if (!panned) {
            SOUND_initplay(&record);
            distance = GAMEAUDIO_PanFromCamera(&record, MATCH_state.ball.pos);
            panned = true;
        }
        SOUND_setparameter(c.loopVoice[i], record.azimuth, record.elevation);
        // Computed from the stored loop volume each time, so attenuation does not build up over
        // calls.
        SOUND_setvolume(
            c.loopVoice[i],
            clampVolume(GAMEAUDIO_EffectScaled(GAMEAUDIO_AttenuateByDistance(c.loopVolume[i], distance))));
    }
    GAMEAUDIO_UpdateStreamPan();
}

// With the offsets, x falls in -4700..3500 and z in -3500..-500 for the odd box, or 500..3500 and
// -3500..4700 for the even one.
void GAMEAUDIO_RandomStandPoint(int32_t point[3]) {
    static constexpr int32_t odd[4] = {-5200, 3000, -3000, 0};
    static constexpr int32_t even[4] = {0, 3000, -3000, 5200};
    standPoint(point, odd, even, 500, -500);
}

void GAMEAUDIO_RandomCloseStandPoint(int32_t point[3]) {
    static constexpr int32_t odd[4] = {-1500, 1000, -1000, 0};
    static constexpr int32_t even[4] = {0, 1000, -1000, 1500};
    standPoint(point, odd, even, 1000, -1000);
}

// Only the low 24 bits of the voice mask are counted.
int32_t GAMEAUDIO_CountActiveVoices() { return std::popcount(SOUND_activevoices() & 0xFFFFFFu); }

// At level 256 this is 16 less 0..11 plus 90, halved: 47..53.
int32_t GAMEAUDIO_CrowdVolumeA() {
    return ((GAMEAUDIO_crowd.level >> 4) - GAMEAUDIO_RandomBelow(12) + 90) / 2;
}
int32_t GAMEAUDIO_CrowdVolumeB() { return (GAMEAUDIO_crowd.level >> 4) - GAMEAUDIO_RandomBelow(16) + 32; }
int32_t GAMEAUDIO_CrowdPreset() { return GAMEAUDIO_crowd.level >> 6; }

// Exact at level 0 but just short of b at 511: from 0 to 100 it gives 99.
int32_t GAMEAUDIO_LerpByCrowd(int32_t a, int32_t b) { return a + (((b - a) * GAMEAUDIO_crowd.level) >> 9); }

// Exact at the other end: from 0 to 100, level 511 gives 100 and level 0 gives 1.
int32_t GAMEAUDIO_LerpByCrowdInverse(int32_t a, int32_t b) {
    return b - (((a - b) * (GAMEAUDIO_crowd.level - 511)) >> 9);
}

// The lower bound moves from a to c and the upper from b to d as the crowd level rises.
int32_t GAMEAUDIO_RandomByCrowd(int32_t a, int32_t b, int32_t c, int32_t d) {
    const int32_t lo = GAMEAUDIO_LerpByCrowdInverse(a, c);
    return GAMEAUDIO_RandomInRange(lo, GAMEAUDIO_LerpByCrowdInverse(b, d));
}

int32_t GAMEAUDIO_FadeOut(int32_t handle, int32_t ticks) {
    SOUND_fadevolume(handle, ticks, -1);
    return 0;
}

// A preset of -1 takes the one matching the crowd level, level / 64.
int32_t GAMEAUDIO_SetAmbiencePreset(int32_t preset, int32_t) {
    SOUND_setambiencepreset(preset == -1 ? GAMEAUDIO_CrowdPreset() : preset);
    return 0;
}
