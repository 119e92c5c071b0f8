/*
 * Runs the pitcher's part of an at-bat: picking a pitch type and zone, waiting for the set and the
 * fielders, starting the delivery, and at release turning those choices into a speed and a target
 * point. PITCH_StepPitcher drives the first half for a user or the computer and returns 1 on the
 * call that starts the delivery. PITCH_AimAtRelease does the second half, reading the type, zone,
 * power and tick counts left in MATCH_state. Stamina is charged as the delivery starts, so that
 * pitch's own speed and scatter already feel it. Fractions are 16.16 fixed point, with 65536 as
 * one.
 */
#include "game/match/pitch.h"

#include <cstdlib>

#include "game/broadcast/camera.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/hudmeter.h"
#include "game/ingame/padmap.h"
#include "game/league/difficulty.h"
#include "game/league/league.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/match/fielder.h"
#include "game/match/fixed16.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitcher.h"
#include "game/match/random.h"
#include "game/match/runner.h"
#include "game/match/bat.h"
#include "tolm/cmn/maths.h"

const char* const PITCH_Labels[8] = {"FAST", "CHNG", "SINK", "KNCL", "SLDR", "CURV", "SCRW", "SPLT"};

namespace {

// The pitcher-record field of each type; a pitchout is rated as a fastball.
constexpr int32_t rating_field[9] = {59, 61, 63, 66, 62, 60, 65, 64, 59};
// Speed fields (low, high bound) of each type.
constexpr int32_t speed_fields[8][2] = {{91, 83}, {93, 85}, {95, 87}, {98, 90},
                                        {94, 86}, {92, 84}, {97, 89}, {96, 88}};
// Order in which the computer's weighted draw walks the types. The first entry is also its
// fallback, so changing that entry changes what an unrated pitcher throws.
constexpr uint8_t cpu_list[8] = {0, 1, 2, 4, 5, 6, 3, 7};
constexpr int32_t kStaminaRatingField = 58;
constexpr int32_t kConditionField = 55;
constexpr int32_t kAllPitchesPlayer = 821;
constexpr int32_t kOneAndAHalf = 98304;
constexpr int32_t kStaminaPerPitch = 117964;  // 1.8
constexpr int32_t kPowerOverdrive = 78643;    // 1.2
constexpr int32_t kDiagonal = 46340;
// Unit vectors for the eight directions, then the centre at index 8. Zones 0 to 8 index this
// directly on the small ring; zones 9 to 16 use it after subtracting 9, on the large ring.
constexpr int32_t direction[9][2] = {
    {0, 65536},  {kDiagonal, kDiagonal},   {65536, 0},  {kDiagonal, -kDiagonal},
    {0, -65536}, {-kDiagonal, -kDiagonal}, {-65536, 0}, {-kDiagonal, kDiagonal},
    {0, 0}};
// Outer zones by batter side. Less 9, the first row gives directions 0 to 4, which never have a
// negative x; the second gives 0 and 4 to 7, which never have a positive x.
constexpr uint8_t edge_zones[2][5] = {{9, 10, 11, 12, 13}, {9, 13, 14, 15, 16}};
// Share of the old value kept when a new speed is blended in: 0.8, 0.7, 0.6, 0.6. Higher settings
// follow recent pitches faster.
constexpr int32_t memory_weight[4] = {52428, 45875, 39321, 39321};
constexpr int32_t kDefaultSpeed = 85;

// Pad conditions of the pitcher's controller (group 4).
enum : int32_t { kCondSelect = 42, kCondOutOfZone = 43, kCondInZone = 44, kCondPickoff = 45 };

// Running speed average per side; -1 means nothing has been remembered yet.
int32_t speed_memory[2] = {-1, -1};
// Part of a stamina point below the whole number kept in the record, in 1/65536ths. One value
// serves whichever record is charged.
uint16_t stamina_fraction = 0;
PitcherRecord no_pitcher_record{};

MatchState& M() { return MATCH_state; }
PlayerActor* pitcher_actor() { return MATCH_Actor(M(), M().pitcher); }
int32_t cpu_play() { return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY); }
bool has_controller(const PlayerActor* a) { return a && a->pad != 0; }
int32_t roster_slot(const PlayerActor* a) {
    return a ? static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT) : 0;
}

int pad_condition(const PlayerActor* p, int32_t number) {
    return p ? PAD_TestCondition(MATCH_Pad(M(), p->pad), PAD_PITCHING, number) : 0;
}

// The pitch meter is the in-game interface's; while it is not shown it reads full power.
int32_t meter_percentage() { return HUD_PitchMeterPower(); }
int meter_wild() { return 0; }

bool any_pitch_button(const PlayerActor* p) {
    return pad_condition(p, kCondOutOfZone) || pad_condition(p, kCondInZone);
}

// Goes from roster slot to record through pitcherIndex. A row of 18 or more means the player has
// no pitcher record, and he gets the zeroed one, so his ratings read 0.
const PitcherRecord* record_of(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= 25) return &no_pitcher_record;
    const uint8_t row = M().pitcherIndex[side][slot];
    return row < 18 ? &M().pitcherRecords[side][row] : &no_pitcher_record;
}

int32_t player_id(int32_t side, int32_t slot) {
    if (side < 0 || side > 1) return -1;
    return PLAYER_GetIdAt(M().teams[side], slot);
}

int32_t condition() { return PLAYER_GetPitcherField(PITCH_CurrentRecord(), kConditionField); }

void pre_pitch_step() {
    M().pitchAim = 0;
    RUNNER_PrePitchStep();
}

// Scatter radius of the pitch around its aim.
int32_t scatter_radius(int32_t freshness, int32_t power) {
    MatchState& m = M();
    const int32_t q =
        PITCH_GetEffectiveRating(PITCH_PitchingSide(), roster_slot(pitcher_actor()), m.pitchType) * 65536 /
        255;
    // Squaring makes the loss of control steep: a rating at half of the maximum keeps only a
    // quarter of the benefit.
    int32_t q2 = FIX_mul(q, q);
    const int32_t c = condition();
    if (c < 7) q2 = q2 * c / 7;
    // Gives a radius of 3 for a perfect rating and 24 for none. Tiredness then adds up to the
    // radius plus 24 more: a perfect pitcher at freshness 0.5 gets 3 + 27 * 0.5 = 16 after
    // truncation.
    const int32_t s = 24 * 65536 - 21 * q2;
    int32_t r = s + ((s + 24 * 65536) >> 16) * (65536 - freshness);
    // Power matters here only when it passes 1.0. An overdriven pitch from that fresh, perfect
    // pitcher goes from a radius of 3 to 2 * 3 + 56 = 62.
    if (power > 65536) r = 2 * r + 56 * 65536;
    return r >> 16;
}

int delivery_starts(PlayerActor* p) {
    p->action = PITCH_ACTION_DELIVERING;
    if (MATCH_IsSideHuman(PITCH_PitchingSide())) HUD_StartPitchMeter(0);
    PITCH_UseStamina(PITCH_CurrentRecord(), kStaminaPerPitch);
    pre_pitch_step();
    return 1;
}

int pickoff_move(PlayerActor* p) {
    MatchState& m = M();
    p->action = PITCH_ACTION_PICKOFF;
    PadSlot* pad = MATCH_Pad(m, p->pad);
    const uint32_t saved = pad ? pad->flags : 0;
    // Bit 10 is cleared only while the base target is read, then the saved flags go back so later
    // readers of the pad see them unchanged.
    if (pad) pad->flags &= ~(1u << 10);
    m.pickoffBase = static_cast<uint8_t>(PAD_GetPlayerBaseTarget(p));
    if (pad) pad->flags = saved;
    m.pitchType = PITCH_PITCHOUT;
    // A throw to a base ends here without a delivery. With no base chosen, the move becomes a
    // pitchout and is delivered like any other pitch, stamina cost included.
    if (m.pickoffBase != 0) return 0;
    return delivery_starts(p);
}

int step_cpu_pitcher(PlayerActor* p) {
    MatchState& m = M();
    HUD_ShowLineScore();
    if (m.cpuManager[0] != 8 || m.cpuManager[1] != 8) return 0;
    if (!HUD_IsWidgetShown(5)) HUD_PostWidget(5, 0);
    // PITCH_SelectPitch returns 0 on the call that picks the type, so the set motion can begin on
    // a later step at the earliest.
    if (PITCH_ReadyTimeReached() && PITCH_SelectPitch() && (p->action & PITCH_ACTION_SET)) {
        p->action = PITCH_ACTION_CHOSEN;
        if (m.fromStretch)
            PITCH_StartSetFromStretch();
        else
            PITCH_StartSetFromWindup();
    }
    if ((p->action & PITCH_ACTION_READY) && FIELDER_AllInPosition()) return delivery_starts(p);
    return 0;
}

int step_user_pitcher(PlayerActor* p) {
    MatchState& m = M();
    if (!PITCH_ReadyTimeReached()) return 0;
    HUD_ShowLineScore();
    HUD_PostWidget(5, 0);
    if (!PITCH_SelectPitch()) {
        if (pad_condition(p, kCondPickoff) && FIELDER_AllInPosition()) return pickoff_move(p);
        return 0;
    }
    HUD_RemoveWidget(5);
    HUD_HideLineScore();
    if (p->action & PITCH_ACTION_SET) {
        p->action = PITCH_ACTION_CHOSEN;
        if (m.fromStretch)
            PITCH_StartSetFromStretch();
        else
            PITCH_StartSetFromWindup();
    }
    if (!(p->action & PITCH_ACTION_READY) || !FIELDER_AllInPosition()) return 0;
    if (any_pitch_button(p)) {
        p->action = PITCH_ACTION_DELIVERING;
        if (m.pitchType == PITCH_PITCHOUT) {
            // Zones 15 and 11 are the large ring's pure -x and +x directions, so the pitchout goes
            // wide on the side that edge_zones lists for the same batter.
            m.pickoffBase = 0;
            m.pitchZone = m.batterSide == 1 ? 15 : 11;
        } else if (!PITCH_ReadHumanLocation()) {
            // PITCH_ReadHumanLocation has already cleared the pitch type and called for the return
            // to the rubber, so the user has to select again.
            return 0;
        }
        p->figure.lookFlags &= ~7u;
        return delivery_starts(p);
    }
    if (pad_condition(p, kCondPickoff)) return pickoff_move(p);
    return 0;
}

}  // namespace

// A null record or a type outside 0 to 8 reads as the top rating of 99, not as zero.
int32_t PITCH_GetRecordRating(const PitcherRecord* record, int32_t type) {
    if (!record || type < 0 || type > 8) return 99;
    return PLAYER_GetPitcherField(record, rating_field[type]);
}

int32_t PITCH_GetRating99(const PitcherRecord* record, int32_t type) {
    return PITCH_GetRecordRating(record, type);
}

// Rescales 0..99 to 0..255 with truncation: 99 gives 255 and 50 gives 128.
int32_t PITCH_GetRating255(const PitcherRecord* record, int32_t type) {
    return PITCH_GetRecordRating(record, type) * 255 / 99;
}

// The upgrade bonus is added even to a rating of 0, so a positive bonus makes an unrated type look
// usable here. PITCH_GetRatingForSlot leaves the bonus out and is the one to ask whether the type
// is really rated.
int32_t PITCH_GetEffectiveRating(int32_t side, int32_t rosterSlot, int32_t type) {
    if (player_id(side, rosterSlot) == kAllPitchesPlayer) return 255;
    const int32_t r = PITCH_GetRating255(record_of(side, rosterSlot), type) + PLAYER_GetUpgradeBonus(2);
    return r > 255 ? 255 : r;
}

int32_t PITCH_GetRatingForSlot(int32_t side, int32_t rosterSlot, int32_t type) {
    if (player_id(side, rosterSlot) == kAllPitchesPlayer) return 99;
    return PITCH_GetRecordRating(record_of(side, rosterSlot), type);
}

int32_t PITCH_PitchingSide() { return 1 - (M().battingSide & 1); }

// The result is never null but may be the shared zeroed record, so code that writes through it
// must rule that out first.
PitcherRecord* PITCH_CurrentRecord() {
    const PlayerActor* p = pitcher_actor();
    return const_cast<PitcherRecord*>(p ? record_of(PITCH_PitchingSide(), roster_slot(p))
                                        : &no_pitcher_record);
}

int PITCH_HasPitch(int32_t type) {
    return PITCH_GetEffectiveRating(PITCH_PitchingSide(), roster_slot(pitcher_actor()), type) > 0 ? 1 : 0;
}

// Fills out in ascending type order and stops at four; entries past the returned count are left
// untouched.
int32_t PITCH_ListUsablePitches(int32_t out[4]) {
    int32_t n = 0;
    for (int32_t type = 0; type < 8 && n < 4; ++type)
        if (PITCH_HasPitch(type)) out[n++] = type;
    return n;
}

int32_t PITCH_GetFreshness() {
    const PitcherRecord* record = PITCH_CurrentRecord();
    const int32_t s = record->stamina;
    const int32_t full = PLAYER_GetPitcherField(record, kStaminaRatingField) * 255 / 99;
    // A stamina rating of 0 would divide by zero: such a pitcher counts as fully fresh.
    int32_t f = 65536;
    if (full > 0) {
        // Stamina is compared with the rating rescaled to 255, so two pitchers with equal stamina
        // left can differ in freshness. The cap below keeps surplus stamina from counting.
        const int32_t ratio = (s << 16) / full;
        if (ratio < f) f = ratio;
    }
    // The cubic curve keeps a pitcher near full strength for long and then drops fast: half the
    // stamina still gives about 0.90, while none gives about 0.09.
    const int32_t v = 65536 - 1966 - f;
    const int32_t cube = FIX_mul(FIX_mul(v, v), v);
    return 65536 - std::abs(cube);
}

void PITCH_UseStamina(PitcherRecord* record, int32_t amount) {
    if (!record || record == &no_pitcher_record) return;
    const int32_t cost = amount - (PLAYER_GetUpgradeBonus(0) << 16);
    // Joins whole points and fraction into one 16.16 value before subtracting. From 100 points and
    // no fraction, a cost of 117964 leaves 6435636, stored as 98 points and a fraction of 13108.
    const int64_t value = (static_cast<int64_t>(record->stamina) << 16) + stamina_fraction - cost;
    if (value <= 0) {
        record->stamina = 0;
        stamina_fraction = 0;
        return;
    }
    record->stamina = static_cast<uint8_t>(value >> 16);
    stamina_fraction = static_cast<uint16_t>(value & 0xFFFF);
}

uint16_t PITCH_StaminaFraction() { return stamina_fraction; }
void PITCH_SetStaminaFraction(uint16_t fraction) { stamina_fraction = fraction; }

void PITCH_ForgetSpeed(int32_t side) { speed_memory[side & 1] = -1; }

// The first speed is stored as it is, because blending with the -1 marker would distort the
// average. Later ones are mixed in by the weight for the computer play setting.
void PITCH_RememberSpeed(int32_t speed, int32_t side) {
    int32_t& memory = speed_memory[side & 1];
    if (memory == -1) {
        memory = speed;
        return;
    }
    const int32_t a = memory_weight[cpu_play() & 3];
    memory = FIX_mul(a, memory) + FIX_mul(65536 - a, speed);
}

int32_t PITCH_GetRememberedSpeed(int32_t side) {
    const int32_t memory = speed_memory[side & 1];
    return memory == -1 ? kDefaultSpeed : memory;
}

int32_t PITCH_SpeedMemory(int32_t side) { return speed_memory[side & 1]; }
void PITCH_SetSpeedMemory(int32_t side, int32_t memory) { speed_memory[side & 1] = memory; }

// Mode 2 sets both timers to fixed delays and mode 1 also restarts the batter's; other modes touch
// only the pitcher's. Runners on base lengthen the pitcher's wait, for a user and for the
// computer.
void PITCH_SetReadyTimers(int32_t mode) {
    MatchState& m = M();
    const int32_t now = m.processedTicks;
    const bool controlled = has_controller(pitcher_actor());
    if (mode == 2) {
        m.batterReadyTick = now + 120;
        m.pitcherReadyTick = now + 60;
        return;
    }
    if (mode == 1) m.batterReadyTick = now + (controlled ? 1 : 120);
    const bool runners = RUNNER_AnyOnBase() != 0;
    if (controlled)
        m.pitcherReadyTick = now + (runners ? 20 : 1);
    else
        m.pitcherReadyTick = now + (runners ? 180 : 80);
}

// Either timer is enough, so the earlier one decides. After mode 1 with a computer pitcher and
// runners on, the batter's 120 ticks end the wait before the pitcher's 180.
int PITCH_ReadyTimeReached() {
    const MatchState& m = M();
    return m.pitcherReadyTick < m.processedTicks || m.batterReadyTick < m.processedTicks ? 1 : 0;
}

void PITCH_ResetForPitch() {
    MatchState& m = M();
    if (!MATCH_IsSideHuman(PITCH_PitchingSide())) {
        m.pitchType = PITCH_NONE;
        // -1 tells PITCH_AimAtRelease to work the power out from the button ticks.
        m.pitchPower = -1;
    }
    m.pitchHeldTicks = 0;
    m.pitchTotalTicks = 0;
    m.pitchTargetBias = 0;
}

void PITCH_CpuChoosePitch() {
    MatchState& m = M();
    const int32_t side = PITCH_PitchingSide(), slot = roster_slot(pitcher_actor());
    int32_t weight[8], sum = 0;
    for (int i = 0; i < 8; ++i) sum += weight[i] = PITCH_GetEffectiveRating(side, slot, cpu_list[i]);
    // A position player on the mound has no rated pitch: the draw is made all the same and
    // he throws the list's first type.
    int32_t r = MATCH_Rand15();
    int32_t type = cpu_list[0];
    if (sum > 0) {
        // Weighted draw: r falls by each weight until it goes negative. With weights 200 and 100
        // and r at 250, the first leaves 50 and the second gives -50, so the second type is
        // picked.
        r %= sum;
        for (int i = 0; i < 8; ++i) {
            r -= weight[i];
            if (r < 0) {
                type = cpu_list[i];
                break;
            }
        }
        // A bonus can give weight to a type the pitcher has no rating in, so the unboosted rating
        // is checked before the type is accepted.
        if (PITCH_GetRatingForSlot(side, slot, type) == 0) type = cpu_list[0];
    }
    // Approaches 5, 6 and 8 are used up by one pitch and reset to 0; 7 stays set and keeps calling
    // pitchouts.
    if (m.pitchApproach == 5 || m.pitchApproach == 7) {
        m.pitchType = PITCH_PITCHOUT;
        if (m.pitchApproach == 5) m.pitchApproach = 0;
    } else {
        if (m.pitchApproach == 8) m.pitchApproach = 0;
        m.pitchType = static_cast<uint8_t>(type);
    }
    PlayerActor* p = pitcher_actor();
    if (m.contest && p) p->action = PITCH_ACTION_READY;
    // Outside a contest, the inner zones are used unless the count has three balls and fewer than
    // two strikes. Only the remaining cases can reach the wider draw, where rolls of 9 to 16 are
    // replaced by an edge zone for the batter's side.
    if ((m.balls <= 2 || m.strikes >= 2) && !m.contest) {
        m.pitchZone = static_cast<uint8_t>(MATCH_Rand15() % 9);
    } else if (cpu_play() == 2) {
        int32_t z = MATCH_Rand15() % 17;
        if (z >= 9) z = edge_zones[m.batterSide == 1 ? 1 : 0][static_cast<uint32_t>(MATCH_Rand15()) % 5];
        m.pitchZone = static_cast<uint8_t>(z);
    } else {
        m.pitchZone = static_cast<uint8_t>(MATCH_Rand15() % 9);
    }
    if (m.pitchApproach == 6) {
        m.pitchZone = static_cast<uint8_t>(9 + MATCH_Rand15() % 8);
        m.pitchApproach = 0;
    }
    m.pitchPower = MATCH_Rand15() * 2;
}

int PITCH_SelectPitch() {
    MatchState& m = M();
    PlayerActor* p = pitcher_actor();
    if (!p) return 0;
    // The set counts as finished only once its animation has ended; the steps above wait for this
    // state before going on.
    if ((p->figure.flags & ANIMF_ENDED) && p->action == PITCH_ACTION_SETTING) p->action = PITCH_ACTION_SET;
    if (m.pitchType == PITCH_NONE) {
        if (!has_controller(p)) {
            PITCH_CpuChoosePitch();
        } else if (pad_condition(p, kCondSelect)) {
            const int32_t chosen = PAD_GetPlayerSelectedPitch(p);
            if (chosen >= 0 && chosen < 8 && PITCH_HasPitch(chosen))
                m.pitchType = static_cast<uint8_t>(chosen);
        }
        return 0;
    }
    if (!m.contest) return 1;
    if (!any_pitch_button(p)) p->action = PITCH_ACTION_CHOSEN;
    return (p->action & (PITCH_ACTION_CHOSEN | PITCH_ACTION_READY)) ? 1 : 0;
}

int PITCH_ReadHumanLocation() {
    MatchState& m = M();
    PlayerActor* p = pitcher_actor();
    const int in = pad_condition(p, kCondInZone);
    int32_t d = PAD_GetPlayerDirection(p);
    // A full turn is 1024 units, so this mirrors the direction for the reversed camera: 256
    // becomes 768, while 0 stays 0.
    if (d != PAD_NO_DIRECTION && CAMERA_IsReverseAngle()) d = (1024 - d) & 1023;
    // Out of the zone needs a direction to miss towards. Without one the choice is dropped and 0
    // tells the caller not to deliver.
    if (!in && d == PAD_NO_DIRECTION) {
        m.pitchType = PITCH_NONE;
        PITCH_ReturnToRubber();
        return 0;
    }
    int32_t zone = PAD_DirToOctantIndex(d);
    if (!in && d != PAD_NO_DIRECTION) zone += 9;
    m.pitchZone = static_cast<uint8_t>(zone);
    return 1;
}

// Held ticks over total ticks become the power at release when none was preset, so this has to run
// once per tick of the meter.
void PITCH_CountMeterTick() {
    MatchState& m = M();
    const PlayerActor* p = pitcher_actor();
    if (has_controller(p) && any_pitch_button(p)) ++m.pitchHeldTicks;
    ++m.pitchTotalTicks;
}

int PITCH_StepPitcher() {
    PlayerActor* p = pitcher_actor();
    if (!p) return 0;
    // Until the batter is ready, only the aim and the runners are stepped; no pitch can be chosen.
    if (!BAT_IsReadyForPitch()) {
        pre_pitch_step();
        return 0;
    }
    if (p->action & PITCH_ACTION_BLOCKED) return 0;
    return has_controller(p) ? step_user_pitcher(p) : step_cpu_pitcher(p);
}

int32_t PITCH_ControllerDirection() { return PAD_GetPlayerDirection(pitcher_actor()); }

void PITCH_GetSpeedRange(int32_t* low, int32_t* high) {
    MatchState& m = M();
    int32_t type = m.pitchType;
    // Types 8 to 11 borrow the fastball's bounds; other types beyond the table keep the flat 75.
    if (type >= 8 && type <= 11) type = 0;
    int32_t lo = 75, hi = 75;
    if (type >= 0 && type < 8) {
        const PitcherRecord* record = PITCH_CurrentRecord();
        lo = PLAYER_GetPitcherField(record, speed_fields[type][0]);
        hi = PLAYER_GetPitcherField(record, speed_fields[type][1]);
        if (lo == 0 && hi == 0) lo = hi = 110;
    }
    const int32_t sum = PLAY_MomentumSum();
    if (cpu_play() >= 2 || MATCH_IsSideHuman(PITCH_PitchingSide())) {
        // Strong momentum for the pitching side lifts the low bound to the high one, so the meter
        // reading no longer affects the speed.
        if ((m.battingSide == 0 && sum < -20) || (m.battingSide == 1 && sum > 20)) lo = hi;
    }
    const int32_t tired = 65536 - PITCH_GetFreshness();
    // Full tiredness would take off 12 percent.
    lo = (lo << 16) - FIX_mul(FIX_mul(7864, lo << 16), tired);
    hi = (hi << 16) - FIX_mul(FIX_mul(7864, hi << 16), tired);
    const int32_t c = condition();
    if (c < 7) {
        // Condition 0 gives a factor of 0.9, rising evenly towards 1.0 at 7.
        const int32_t f = (6554 * c) / 7 + 58982;
        lo = FIX_mul(lo, f);
        hi = FIX_mul(hi, f);
    }
    const int32_t bonus = PLAYER_GetUpgradeBonus(1) << 16;
    *low = FIX_mul(lo + bonus, 72089) >> 16;
    *high = FIX_mul(hi + bonus, 72089) >> 16;
}

void PITCH_AimAtRelease() {
    MatchState& m = M();
    const PlayerActor* p = pitcher_actor();
    const int32_t side = PITCH_PitchingSide();
    int32_t z = m.pitchZone;
    if (MATCH_IsSideHuman(side)) {
        const int wild = meter_wild();
        if (z == 8 && wild) z = MATCH_Rand15() * 8 / 32767;
        z += 9 * wild;
    }
    int32_t low, high;
    PITCH_GetSpeedRange(&low, &high);
    int32_t radius = 11;
    if (z >= 9) {
        radius = 24;
        z -= 9;
    }
    if (z < 0 || z > 8) z = 8;
    // Zone 11 lies at x 24, y 0. Vertical offsets are stretched by 1.5, so zone 9 lies at y 36, or
    // 38 with the final shift of 2.
    const int32_t ox = radius * direction[z][0];
    const int32_t oy = FIX_mul(radius * direction[z][1], kOneAndAHalf);
    int32_t power = m.pitchPower;
    if (power == -1) {
        // Holding the button through every counted tick and still at release overdrives the pitch
        // to 1.2, which widens the scatter sharply. Letting go earlier gives the held share, such
        // as 30 of 40 ticks for 0.75.
        if (has_controller(p) && any_pitch_button(p) && m.pitchHeldTicks == m.pitchTotalTicks)
            power = kPowerOverdrive;
        else
            power = m.pitchTotalTicks ? (m.pitchHeldTicks << 16) / m.pitchTotalTicks : 0;
    }
    // The computer throws at the high bound; a user's meter picks a point between the bounds, so
    // 80 to 90 at 50 percent gives 85.
    int32_t speed = high;
    if (MATCH_IsSideHuman(side))
        speed = low + (FIX_mul((high - low) << 16, meter_percentage() * 65536 / 100) >> 16);
    if (REWARD_IsActiveForTeam(2, m.teams[side])) speed = FIX_mul(speed << 16, 75366) >> 16;
    m.pitchSpeed = speed;
    m.pitchVelocity = ((5 * speed - 80) * 5) >> 6;
    PITCH_RememberSpeed(speed, side);
    const int32_t freshness = PITCH_GetFreshness();
    const int32_t r = scatter_radius(freshness, power);
    // Both arms draw one number, which keeps the random sequence the same length and avoids a
    // modulo by zero. As distance and angle are drawn evenly, misses cluster near the aim point.
    const int32_t d = r > 0 ? MATCH_Rand15() % r : (MATCH_Rand15(), 0);
    const int32_t a = MATCH_Rand15() & 1023;
    m.pitchTargetX = static_cast<int16_t>((FIX_mul(d << 16, FIXED_cos(a)) + ox) >> 16);
    m.pitchTargetY = static_cast<int16_t>(((FIX_mul(d << 16, FIXED_sin(a)) + oy) >> 16) + 2);
}
