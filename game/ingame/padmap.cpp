/*
 * Answers numbered questions about a controller slot from the state stored in it, and turns its
 * stick direction into bases and camera-relative angles. A query names a class and a number;
 * test_class checks both and calls the class's function, which views the held and pressed buttons
 * through the slot's button map. Directions run from 0 to 1023 for a full turn, with 1024 for
 * none. The player versions look up the slot that drives the player and ask the same questions of
 * it.
 */
#include "game/ingame/padmap.h"

#include "game/broadcast/camera.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/route.h"
#include "tolm/pc/mouse.h"

namespace {

constexpr uint16_t kDirections = 0x00F0;
constexpr uint16_t kLayers = 0x0F00;
constexpr uint16_t kLayerOne = 0x0100;
constexpr uint16_t kLayerTwo = 0x0200;
constexpr int32_t kMouseType = 4;
constexpr int32_t kFourButtonType = 3;
constexpr uint32_t kTurnedBasePlan = 1u << 15;

// Six device groups share the same masks; the small pads of type 3 have their own.
constexpr PadButtonMap kCommonMap = {{0x1000, 0x1008, 0x0008, 0x0001, 0x0C00, 0x0600, 0x0300, 0x4000, 0x8000,
                                      0x2000, 0x8000, 0x0010, 0x0040, 0x0400, 0x0800, 0x8000, 0x2000, 0xF000,
                                      0x2000, 0x4000, 0x8000, 0x0400, 0x0800, 0x1000, 0x4000, 0x8000, 0x2000,
                                      0x0400, 0x0800, 0x0000, 0x1000, 0x0200, 0x1000, 0x4000}};
// A zero entry turns off the conditions that test it with has(): entries 7, 9 and 24 make 30, 33
// and 49 always fail for this type.
constexpr PadButtonMap kTypeThreeMap = {
    {0x2000, 0x1008, 0x0008, 0x0001, 0x0C00, 0x0600, 0x0300, 0x0000, 0x8000, 0x0000, 0x1000, 0x0010,
     0x1000, 0x0400, 0x0800, 0x8000, 0x1000, 0x8000, 0x1000, 0x8000, 0x2000, 0x0400, 0x0800, 0x1000,
     0x0000, 0x8000, 0x1000, 0x0080, 0x0020, 0x0000, 0x1000, 0x0200, 0x1000, 0x8000}};

// By id: keyboard, type 2, type 3, type 5, type 6, types 7 and 8, every other type.
constexpr const PadButtonMap* kMaps[MATCH_BUTTON_MAPS] = {
    &kCommonMap, &kCommonMap, &kTypeThreeMap, &kCommonMap, &kCommonMap, &kCommonMap, &kCommonMap};
constexpr uint32_t kDefaultMapId = 6;

// Both tables are indexed by position in the list of usable pitches, not by pitch id.
constexpr uint16_t kPitchButtons[4] = {0x4000, 0x2000, 0x8000, 0x1000};
constexpr uint16_t kPitchDirections[4] = {0x0010, 0x0080, 0x0040, 0x0020};

// One reading of a slot, split up for the tests. rest is held without the direction bits but still
// with the layer bits; layer is just those four, so comparing it with one bit demands that the
// other three are up.
struct View {
    uint16_t held, pressed, rest, layer;
    const PadButtonMap* map;
    uint32_t m(int32_t entry) const { return map->mask[entry]; }
};

View view_of(const PadSlot& s) {
    return {s.held, s.pressed, static_cast<uint16_t>(s.held & ~kDirections),
            static_cast<uint16_t>(s.held & kLayers), PAD_ButtonMapById(s.buttonMap)};
}

bool has(uint32_t mask, uint32_t bits) { return (mask & bits) != 0; }
// Unlike has(), this is true for an empty mask.
bool all(uint32_t mask, uint32_t bits) { return (mask & bits) == bits; }

// Without the non-zero test, a slot that drives no one would match a holder of 0.
bool holds_ball(const PadSlot& s) { return s.actor != 0 && s.actor == MATCH_state.holder; }

// Still moving to a target point. A stopped player keeps one leg in his list, so the
// legs alone would make every standing ball holder (the set pitcher too) a moving one.
bool on_route(const PadSlot& s) {
    const PlayerActor* a = MATCH_Actor(MATCH_state, s.actor);
    return a && !ROUTE_Done(a);
}

bool reverse_angle() { return CAMERA_IsReverseAngle() != 0; }

// Number ranges that index a small table are handled first; the switch takes the single ones. Most
// answers use pressed and so last one tick, while 3, 7 and 26 to 28 hold as long as the buttons
// do.
int general(const PadSlot& s, int32_t n) {
    const View v = view_of(s);
    static constexpr uint16_t kArrows[4] = {0x0010, 0x0040, 0x0080, 0x0020};
    static constexpr uint16_t kInfield[4] = {0x4000, 0x1000, 0x2000, 0x8000};
    static constexpr uint16_t kCheers[4] = {0x8000, 0x1000, 0x2000, 0x4000};
    if (n >= 8 && n <= 11) return v.layer == kLayerOne && has(v.pressed, kArrows[n - 8]);
    if (n >= 13 && n <= 16) return v.layer == kLayerTwo && has(v.pressed, kArrows[n - 13]);
    if (n >= 17 && n <= 20) return v.layer == kLayerTwo && has(v.pressed, kInfield[n - 17]);
    if (n >= 21 && n <= 24) return v.pressed == kCheers[n - 21];
    switch (n) {
    // The button must be newly pressed and the only one held, directions aside. With mask 0x1000,
    // held 0x1010 passes and held 0x1100 fails because of the layer bit.
    case 1: return (v.pressed & ~kDirections) == v.m(0) && v.rest == v.m(0);
    case 3: return v.layer == kLayerOne;
    case 4: return v.layer == kLayerOne && has(v.pressed, 0x8000);
    case 5: return v.layer == kLayerOne && has(v.pressed, 0x4000);
    case 6: return v.layer == kLayerOne && has(v.pressed, 0x2000);
    case 7: return v.layer == kLayerOne || v.layer == kLayerTwo;
    case 12: return v.layer == kLayerOne && has(v.pressed, 0x4000);
    case 25: return v.pressed == v.m(2);
    case 26: return all(v.held, v.m(3));
    case 27: return all(v.held, v.m(4));
    case 28: return all(v.held, v.m(5));
    // For the mouse type this reads the live mouse buttons, so holding one keeps it true; other
    // types need a new press.
    case 29: return s.deviceType == kMouseType ? MOUSE_State.buttons.load() != 0 : has(v.pressed, 0xF000);
    default: return 0;
    }
}

int fielding(const PadSlot& s, int32_t n) {
    const View v = view_of(s);
    // 35 to 38 use map entries 11 to 14.
    if (n >= 35 && n <= 38) return has(v.pressed, v.m(11 + n - 35));
    const bool ball = holds_ball(s);
    const bool stick = PAD_GetCameraDirection(&s) != PAD_NO_DIRECTION;
    switch (n) {
    case 30: return has(v.held, v.m(7));
    case 31: return has(v.held, v.m(8));
    case 32: return !ball && has(v.held, v.m(10));
    case 33: return has(v.held, v.m(9));
    case 34:
        if (!ball) return stick;
        // A ball holder moves by stick only while the button of 33 is up. If he is standing, the
        // buttons of 30 and 31 must be up as well; one still on his route ignores those two.
        return !has(v.held, v.m(9)) && stick && (on_route(s) || !has(v.held, v.m(7) | v.m(8)));
    default: return 0;
    }
}

int running(const PadSlot& s, int32_t n) {
    const View v = view_of(s);
    // Drops the directions, 0x4000 and the buttons of 40 and 41, so those may be held along with
    // 57 and 58. With the common map, held 0x3010 leaves 0x1000, which matches 58 if the stick
    // points at first, second or third.
    const uint32_t rest = v.held & ~(v.m(16) | v.m(15) | 0x40F0u);
    const int32_t target = PAD_GetBaseTarget(&s);
    switch (n) {
    case 40: return has(v.held, v.m(16));
    case 41: return has(v.held, v.m(15));
    // Compares the whole held word, so even a direction makes 55 and 56 fail.
    case 55: return v.held == v.m(13);
    case 56: return v.held == v.m(14);
    case 57: return rest == v.m(29) && target != PAD_NO_BASE;
    case 58: return rest == v.m(30) && target >= 1 && target <= 3;
    default: return 0;
    }
}

int pitching(const PadSlot& s, int32_t n) {
    const View v = view_of(s);
    // Directions and the bits 0x0400 and 0x0800 do not spoil 43 and 44.
    const uint32_t aimed = v.held & ~0x0CF0u;
    switch (n) {
    case 42:
        // This type picks its pitch by direction, as in PAD_GetSelectedPitch, so the button alone
        // is not enough. Other types pick by button, and a new press of one will do.
        if (s.deviceType == kFourButtonType) return v.rest == v.m(17) && has(v.held, kDirections);
        return has(v.pressed, v.m(17));
    case 43: return aimed == v.m(18);
    case 44: return aimed == v.m(19);
    case 45: return PAD_GetBaseTarget(&s) != PAD_NO_BASE && has(v.held, v.m(20));
    default: return 0;
    }
}

int batting(const PadSlot& s, int32_t n) {
    const View v = view_of(s);
    const bool layer = has(v.held, kLayerOne);
    const int32_t target = PAD_GetBaseTarget(&s);
    const bool turned = reverse_angle();
    switch (n) {
    case 49: return has(v.held, v.m(24)) && !layer;
    case 50: return has(v.held, v.m(26)) && !layer;
    case 51: return all(v.held, v.m(25)) && !layer;
    // Only the button of 50 and directions may accompany this one. With the common map, held
    // 0x2210 passes and 0x0A00 fails.
    case 52: return has(v.held, v.m(31)) && !has(v.held, ~(v.m(26) | v.m(31) | kDirections)) && !layer;
    // 53 and 54 trade buttons in the reverse view.
    case 53: return v.rest == v.m(turned ? 28 : 27);
    case 54: return v.rest == v.m(turned ? 27 : 28);
    case 56: return target == 1 && v.rest == 0;
    case 61: return v.rest == v.m(32) && (target == 0 || target == 2 || target == 3);
    default: return 0;
    }
}

struct ClassRange {
    int32_t first, last;
    int (*test)(const PadSlot&, int32_t);
};
// Indexed by class number less one. The ranges overlap, so a number means nothing without its
// class: 56 is one test for running and another for batting. Numbers in a range without a case of
// their own answer 0.
constexpr ClassRange kClasses[5] = {
    {1, 29, general}, {30, 38, fielding}, {40, 60, running}, {42, 48, pitching}, {49, 61, batting}};

int test_class(const PadSlot* slot, int32_t cls, int32_t number) {
    if (!slot || cls < 1 || cls > 5) return 0;
    const ClassRange& c = kClasses[cls - 1];
    if (number < c.first || number > c.last) return 0;
    return c.test(*slot, number) ? 1 : 0;
}

const PadSlot* slot_of(const PlayerActor* actor) {
    return actor ? MATCH_Pad(MATCH_state, actor->pad) : nullptr;
}

}  // namespace

uint32_t PAD_ButtonMapId(int32_t type) {
    switch (type) {
    case 0: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    case 6: return 4;
    case 7:
    case 8: return 5;
    default: return kDefaultMapId;
    }
}

// The id comes from a stored slot field, so an out-of-range one falls back to the default instead
// of indexing past the table.
const PadButtonMap* PAD_ButtonMapById(uint32_t id) {
    return kMaps[id < MATCH_BUTTON_MAPS ? id : kDefaultMapId];
}
const PadButtonMap* PAD_GetButtonMap(int32_t type) { return kMaps[PAD_ButtonMapId(type)]; }

int PAD_TestCondition(const PadSlot* slot, int32_t cls, int32_t number) {
    return test_class(slot, cls, number);
}
int PAD_TestGeneralCondition(const PadSlot* slot, int32_t n) { return test_class(slot, PAD_GENERAL, n); }
int PAD_TestFieldingCondition(const PadSlot* slot, int32_t n) { return test_class(slot, PAD_FIELDING, n); }
int PAD_TestRunnerCondition(const PadSlot* slot, int32_t n) { return test_class(slot, PAD_RUNNING, n); }
int PAD_TestPitchCondition(const PadSlot* slot, int32_t n) { return test_class(slot, PAD_PITCHING, n); }
int PAD_TestBatCondition(const PadSlot* slot, int32_t n) { return test_class(slot, PAD_BATTING, n); }

int PAD_AnyPadCondition(int32_t side, int32_t cls, int32_t number) {
    const MatchState& m = MATCH_state;
    for (int32_t n = 0; n < MATCH_PADS; ++n) {
        if (side != -1 && m.padSides[n] != side) continue;
        if (PAD_TestCondition(&m.pads[n], cls, number)) return 1;
    }
    return 0;
}

// Rounds to the nearest eighth of a turn: 200 + 64 = 264, masked to 256, and 1000 wraps round to
// 0. No direction is caught first, since masking 1024 would turn it into 0, which is up.
int32_t PAD_DirToOctant(int32_t d) { return d == PAD_NO_DIRECTION ? d : (d + 64) & 0x380; }
// Gives 0 to 7, with 8 for no direction: 200 becomes 264 / 128 = 2.
int32_t PAD_DirToOctantIndex(int32_t d) { return d == PAD_NO_DIRECTION ? 8 : ((d + 64) & 0x3FF) / 128; }
int32_t PAD_DirToQuadrant(int32_t d) { return d == PAD_NO_DIRECTION ? d : (d + 128) & 0x300; }

int32_t PAD_GetSlotDirection(const PadSlot* slot) { return slot ? slot->direction : PAD_NO_DIRECTION; }

int32_t PAD_GetCameraDirection(const PadSlot* slot) {
    const int32_t d = PAD_GetSlotDirection(slot);
    if (d == PAD_NO_DIRECTION) return d;
    // The mask wraps a negative difference into the circle: direction 100 with heading 300 gives
    // -200, which becomes 824.
    return static_cast<int32_t>(static_cast<uint32_t>(d - CAMERA_GetHeadingAndStore()) & 0x3FF);
}

int32_t PAD_GetBaseTarget(const PadSlot* slot) {
    const int32_t q = PAD_DirToQuadrant(PAD_GetSlotDirection(slot));
    if (q == PAD_NO_DIRECTION) return PAD_NO_BASE;
    // By quadrant up, right, down, left.
    static constexpr int32_t kNormal[4] = {2, 1, 0, 3};
    static constexpr int32_t kTurned[4] = {0, 3, 2, 1};
    // The bases are turned by half a circle only when both the setting and the reverse view ask
    // for it. Direction 300 falls in quadrant 256, index 1, which is first base normally and third
    // when turned.
    const bool turned = (SETTINGS_block.difficultyWord & kTurnedBasePlan) && reverse_angle();
    return (turned ? kTurned : kNormal)[q >> 8];
}

// Three answers: 0 without a slot, 1 when no base button was newly pressed, 2 when one was. A
// plain truth test cannot tell 1 from 2.
int32_t PAD_BaseButtonPressed(const PadSlot* slot) {
    if (!slot) return 0;
    const PadButtonMap* map = PAD_ButtonMapById(slot->buttonMap);
    const uint32_t bases = map->mask[33] | map->mask[11] | map->mask[12] | map->mask[13] | map->mask[14];
    return has(slot->pressed, bases) ? 2 : 1;
}

uint16_t PAD_PitchButtonMask(int32_t n) { return kPitchButtons[n & 3]; }

int32_t PAD_GetSelectedPitch(const PadSlot* slot) {
    if (!slot) return PAD_NO_PITCH;
    int32_t list[4] = {};
    int32_t count = PITCH_ListUsablePitches(list);
    // The button and direction tables have four entries, so later pitches cannot be chosen.
    if (count > 4) count = 4;
    const uint32_t directions = slot->held & kDirections;
    const uint32_t buttons = slot->held & PAD_ButtonMapById(slot->buttonMap)->mask[17];
    // The first match in list order wins. With four pitches and the common map, held 0x3000 picks
    // the second one (0x2000), not the fourth (0x1000).
    for (int32_t i = 0; i < count; ++i) {
        const bool chosen = slot->deviceType == kFourButtonType ? has(directions, kPitchDirections[i])
                                                                : has(buttons, kPitchButtons[i]);
        if (chosen) return list[i];
    }
    return PAD_NO_PITCH;
}

int32_t PAD_GetPlayerDirection(const PlayerActor* a) {
    return slot_of(a) ? PAD_GetSlotDirection(slot_of(a)) : PAD_NO_DIRECTION;
}
int32_t PAD_GetPlayerCameraDirection(const PlayerActor* a) {
    return slot_of(a) ? PAD_GetCameraDirection(slot_of(a)) : PAD_NO_DIRECTION;
}
int32_t PAD_GetPlayerBaseTarget(const PlayerActor* a) {
    return slot_of(a) ? PAD_GetBaseTarget(slot_of(a)) : PAD_NO_BASE;
}
// A player without a slot passes null on, giving 0 here and PAD_NO_PITCH below.
int32_t PAD_PlayerBaseButtonPressed(const PlayerActor* a) { return PAD_BaseButtonPressed(slot_of(a)); }
int32_t PAD_GetPlayerSelectedPitch(const PlayerActor* a) { return PAD_GetSelectedPitch(slot_of(a)); }
