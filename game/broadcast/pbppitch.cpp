// The call of a pitch and where a batted ball went: the two longest lines of the booth.
#include <cstdlib>

#include "game/broadcast/pbpquery.h"
#include "game/broadcast/phraseclips.h"
#include "game/broadcast/phrasegroup.h"
#include "game/broadcast/phrases.h"

namespace {

namespace at = pbpclip::pitch;

PbpGroup hitBy(at::HIT_BY, 19, 9);
PbpGroup hitByAfter(at::HIT_BY_AFTER, 6, 3);
PbpGroup situationPitch(at::SITUATION_PITCH, 5, 2);
PbpGroup ballPhrase(at::BALL, 6, 3);
PbpGroup calledPhrase(at::CALLED, 6, 3);
PbpGroup swingEarly(at::SWING_EARLY, 5, 2);
PbpGroup swingLate(at::SWING_LATE, 5, 2);
PbpGroup swingPhrase(at::SWING, 6, 3);
PbpGroup swingRare(at::SWING_RARE, 4, 2);
PbpGroup curveNote(at::CURVE_NOTE, 4, 2);
PbpGroup class4(at::CLASS_4, 5, 2);
PbpGroup class56(at::CLASS_56, 6, 3);
PbpGroup pitchNote(at::PITCH_NOTE, 5, 2);
PbpGroup typeNotes[8] = {{at::TYPE_NOTES, 3, 1},      {at::TYPE_NOTES + 3, 3, 1},
                         {at::TYPE_NOTES + 6, 3, 1},  {at::TYPE_NOTES + 9, 3, 1},
                         {at::TYPE_NOTES + 12, 3, 1}, {at::TYPE_NOTES + 15, 3, 1},
                         {at::TYPE_NOTES + 18, 3, 1}, {at::TYPE_NOTES + 21, 3, 1}};
PbpGroup walkFirst(at::WALK_FIRST, 4, 2);
PbpGroup walkFew(at::WALK_FEW, 4, 2);
PbpGroup walkMany(at::WALK_MANY, 4, 2);
PbpGroup walkNoteA(at::WALK_NOTE_A, 4, 2);
PbpGroup walkNoteB(at::WALK_NOTE_B, 4, 2);
PbpGroup looking(at::LOOKING, 22, 11);
PbpGroup strikeoutNote(at::STRIKEOUT_NOTE, 6, 3);
PbpGroup strikeoutsMany(at::STRIKEOUTS_MANY, 10, 5);
PbpGroup swinging(at::SWINGING, 22, 11);
PbpGroup swingingShort(at::SWINGING_SHORT, 8, 4);
PbpGroup code5(at::CODE_5, 20, 10);
PbpGroup walkSituation(at::WALK_SITUATION, 7, 3);

// Which parts of an ordinary pitch are said, read as bits.
constexpr SpeechRange PART_DIE[5] = {{1, 1, 8}, {2, 2, 12}, {4, 4, 10}, {5, 5, 3}, {6, 6, 3}};
// Bit 1 is the location, 2 the result class and 4 the count; the weights add up to the 36 that
// ordinaryPitch passes. No entry sets both 1 and 2, so location and class are not said for the
// same pitch.
PbpHistory partHistory(2);
// Values 1, 3, 5 and 7 carry 15 of the total weight of 28 and have no case in sayBatterNote, so a
// draw often stays silent.
constexpr SpeechRange NOTE_DIE[8] = {{0, 0, 4}, {1, 1, 3}, {2, 2, 3}, {3, 3, 5},
                                     {4, 4, 2}, {5, 5, 3}, {6, 6, 4}, {7, 7, 4}};
PbpHistory noteHistory(3);
constexpr SpeechRange SECOND_FORM_DIE[2] = {{0, 0, 2}, {1, 1, 1}};

// Must equal the PBP_NONE that PBP_PitchResultClass returns for a pitch without a call, or
// sayResultClass would go on with it.
constexpr int32_t NO_CLASS = 0xFFFF;
constexpr int32_t LOCATION_ROW = 32;
constexpr int32_t PITCH_TYPES = 8;
constexpr int32_t SLIDER_LESS = 8;  // the pitch type that has no location or count line
constexpr int32_t HIT_BATTER = 1;
constexpr int32_t WALK_CALL = 2;
constexpr int32_t LOOKING_CALL = 3;
constexpr int32_t SWINGING_CALL = 4;
constexpr int32_t CALL_5 = 5;
constexpr int32_t FOUL = 6;
constexpr int32_t SWING_MISS_7 = 7;

struct Pitch {
    int32_t batter, pitcher, type, cell, hasCurve, balls, strikes, outcome, timing, firstPitchDone,
        recentRate;
};

// Form 1 and mode 1 are fixed, so no random draw swaps the name for a position.
void name(int32_t id) { PBP_QueuePlayerName(static_cast<int16_t>(id), 1, 1); }

void sayLocation(const Pitch& p) {
    if (p.cell < 0 || p.cell >= 16 || p.type < 0 || p.type >= PITCH_TYPES) return;
    // The clips run by row of cells, then by type, then by cell in the row. Cell 6 with type 2
    // gives 32 + 8 + 2 = 42 past LOCATION_FIRST.
    int32_t clip = pbpclip::LOCATION_FIRST + (p.cell / 4) * LOCATION_ROW + p.type * 4 + p.cell % 4;
    // Some clips have an alternative 37 or 28 places on. The else keeps a clip already shifted by
    // 37 from being shifted again.
    if (clip <= pbpclip::LOCATION_SECOND_A && PBP_Coin())
        clip += 37;
    else if (clip >= pbpclip::LOCATION_SECOND_B_FIRST && clip <= pbpclip::LOCATION_SECOND_B && PBP_Coin())
        clip += 28;
    PBP_Clip(clip);
}

// The class phrase and, when one fits, a note after it.
void sayResultClass(const Pitch& p) {
    // Class 0 is a ball, 1 a called strike and 2 a swing; PBP_PitchResultClass adds 4 when its
    // location bit is set.
    const int32_t c = PBP_PitchResultClass();
    if (c == NO_CLASS) return;
    bool noted = false;
    if (c == 0) {
        if (p.balls < 2)
            ballPhrase.say();
        else
            PBP_Clip(at::BALL_FIXED);
    } else if (c == 1) {
        if (p.strikes == 2)
            PBP_Clip(at::CALLED_FIXED);
        else
            calledPhrase.say();
    } else if (c == 2) {
        // Leaves the whole routine, so this outcome gets neither a swing phrase nor a note.
        if (p.outcome == SWING_MISS_7) return;
        if (p.timing == -1)
            swingEarly.say();
        else if (p.timing == 1)
            swingLate.say();
        else if (PBP_Gate(1, 6))
            swingRare.say();
        else
            swingPhrase.say();
        // The comma expression speaks the note and yields true; noted then holds back the type
        // note, so at most one note follows the phrase.
        if (p.type != 5 && p.hasCurve && PBP_Gate(1, 6)) noted = (curveNote.say(), true);
    } else if (c == 4) {
        class4.say();
    } else if (c == 5 || c == 6) {
        class56.say();
        if (p.type != 0 && p.type != 1 && p.type != 3 && PBP_Gate(1, 3)) noted = (pitchNote.say(), true);
    }
    // c & 3 is 0 for classes 0 and 4, the balls, which get no type note. The tests run left to
    // right, so the gate is drawn only when the others have passed.
    if (noted || (c & 3) == 0 || PBP_PitcherRecentRating() < 90 || !PBP_Gate(3, 1)) return;
    if (p.type < 0 || p.type >= PITCH_TYPES || (p.type == 1 && c != 2)) return;
    typeNotes[p.type].say();
}

void sayCount(const Pitch& p, int32_t parts) {
    if (p.type == SLIDER_LESS) return;
    if (p.outcome == FOUL && p.strikes == 2 && PBP_Gate(3, 1)) return;
    if (parts != 4) PBP_QueueSpacer();
    const int32_t q = PBP_Roll(SECOND_FORM_DIE, 3);
    // Each form is a block of 12, four ball counts by three strike counts. Two balls and one
    // strike in the second form give (2 + 4) * 3 + 1 = 19. PBP_QueuePitchCall keeps balls below 4
    // and strikes below 3 on this route.
    PBP_Clip(pbpclip::COUNT_CALL + (p.balls + 4 * q) * 3 + p.strikes);
}

// A statistic of the batter's game.
void sayBatterNote(const Pitch& p) {
    switch (SPEECH_PickWeighted(NOTE_DIE, noteHistory.bytes, 28, noteHistory.length)) {
    case 0: {
        const int32_t ab = PBP_BatterGameAtBats();
        // Turns at-bats and hits into one table offset: 4 at-bats and 2 hits give 2 - 66 - 4 + 119
        // = 51. No at-bats and no hits give -1, which the range test drops.
        const int32_t index = PBP_BatterGameHits() - (15 - ab) * (16 - ab) / 2 - ab + 119;
        if (index >= 0 && index < pbpclip::HITS_INDEXES) PBP_Clip(pbpclip::HITS_FOR_AT_BATS + index);
        break;
    }
    case 2: {
        const int32_t h = PBP_BatterGameHomeRuns();
        if (h <= 0) break;
        // Up to three home runs may take the wording that ends with the batter's name. Above that,
        // or on the other side of the coin, the plain wording is used, with 4 as its highest
        // figure.
        if (PBP_Coin() == 0 && h <= 3) {
            PBP_Clip(at::HOME_RUNS_NAMED + h - 1);
            name(p.batter);
        } else {
            PBP_Clip(at::HOME_RUNS + (h > 4 ? 4 : h) - 1);
        }
        break;
    }
    case 4: {
        const int32_t f = PBP_BatterGameField11();
        if (f < 2) break;
        PBP_Clip(at::FIELD_11 + (f > 4 ? 4 : f) - 2);
        if (f < 4) name(p.batter);
        break;
    }
    case 6: {
        const int32_t g = PBP_BatterGameField12();
        if (g >= 1 && g <= 3) PBP_Clip(at::FIELD_12 + g - 1);
        break;
    }
    default: PBP_NoteUnavailable(); break;
    }
}

void ordinaryPitch(const Pitch& p) {
    // Drawn for a foul as well, where only the count bit has an effect.
    const int32_t parts = SPEECH_PickWeighted(PART_DIE, partHistory.bytes, 36, partHistory.length);
    if (p.outcome == FOUL) {
        // a foul ball has no location or class phrase
    } else if (p.type == SLIDER_LESS) {
        if (PBP_PitchSituationFlag() && PBP_Gate(1, 2)) situationPitch.say();
    } else {
        PBP_QueueSpacer();
        if (parts & 1) sayLocation(p);
        if (parts & 2) sayResultClass(p);
    }
    if (parts & 4) sayCount(p, parts);
    if (PBP_Gate(100, 3)) {
        PBP_QueueSpacer();
        sayBatterNote(p);
    }
}

// One more than the stored figure: a stored 0 gives 1 and so the first wording in walkCall.
int32_t walksCounting() { return PBP_PitcherGameField6() + 1; }

void walkCall(const Pitch& p) {
    // With the flag set nothing is said here; walkCount has its own phrase for that case.
    if (PBP_PitchSituationFlag()) return;
    const int32_t w = walksCounting();
    if (w <= 1)
        walkFirst.say();
    else if (w <= 6)
        walkFew.say();
    else
        walkMany.say();
    if (PBP_Gate(2, 1) && !p.firstPitchDone && p.recentRate >= 1 && p.recentRate <= 64) {
        if (PBP_Gate(3, 5))
            walkNoteA.say();
        else
            walkNoteB.say();
    }
}

void strikeoutCall(const Pitch& p) {
    const bool few = PBP_PitcherGameField14() <= 9;
    if (!few) {
        strikeoutsMany.say();
        return;
    }
    if (p.outcome == LOOKING_CALL) {
        const int32_t q = PBP_Roll(SECOND_FORM_DIE, 3);
        // The second form of each phrase lies 24 clips past the first.
        PBP_Clip(looking.clip(looking.pick()) + 24 * q);
    } else {
        // This index only steers the branch: below 9 the short set may be used instead. It is not
        // handed on to swinging.say().
        const int32_t first = swinging.pick();
        if (first < 9 && PBP_Gate(1, 2))
            swingingShort.say();
        else
            swinging.say();
    }
    if (PBP_Gate(2, 1)) strikeoutNote.say();
}

void strikeoutCount(const Pitch& p) {
    const int32_t k = PBP_PitcherGameField14();
    if (k <= 0) return;
    if (k == 1) {
        PBP_Clip(at::K_FIRST + PBP_Coin());
    } else if (k <= 12) {
        PBP_Clip(at::K_COUNT + k - 2);
    } else {
        const int32_t phrase = PBP_Uniform(3);
        PBP_Clip(at::K_MANY + phrase);
        if (phrase == 2) return;
    }
    name(p.pitcher);
}

void walkCount(const Pitch& p) {
    PBP_QueueSpacer();
    if (PBP_PitchSituationFlag()) {
        walkSituation.say();
        return;
    }
    if (!PBP_Coin()) return;
    const int32_t w = walksCounting();
    // Offsets 0, 1 and 2 are for one, two and three to ten walks, and 4, 5 and 6 for the same on
    // the other side of the coin; more than ten keeps 6. Only offsets up to 3 are followed by the
    // pitcher's name.
    int32_t clip = pbpclip::WALK_COUNT + 6;
    if (w <= 0) return;
    if (w == 1)
        clip = pbpclip::WALK_COUNT + 4 * PBP_Coin();
    else if (w == 2)
        clip = pbpclip::WALK_COUNT + 1 + 4 * PBP_Coin();
    else if (w <= 10)
        clip = pbpclip::WALK_COUNT + 2 + 4 * PBP_Coin();
    PBP_Clip(clip);
    if (clip <= pbpclip::WALK_COUNT + 3) name(p.pitcher);
}

void endOfAtBat(const Pitch& p) {
    if (p.outcome == WALK_CALL)
        walkCall(p);
    else if (p.outcome == LOOKING_CALL || p.outcome == SWINGING_CALL)
        strikeoutCall(p);
    else if (p.outcome == CALL_5) {
        code5.say();
        strikeoutNote.say();
    }
    if (p.strikes >= 3 && p.outcome != CALL_5 && PBP_Coin()) strikeoutCount(p);
    if (p.balls >= 4 && PBP_Coin()) walkCount(p);
}

}  // namespace

int32_t PBP_QueuePitchCall(int16_t batter, int16_t pitcher, int16_t pitchType, int16_t cell, int16_t hasCurve,
                           int16_t balls, int16_t strikes, int16_t outcome, int16_t timing,
                           int16_t firstPitchDone, int16_t recentRate) {
    if (balls == 0 && strikes == 0 && outcome == 0) return 0;
    // Widened before abs so that -32768 has a positive counterpart. The sign has to go because
    // PBP_QueuePlayerName says nothing for an id below 0.
    const Pitch p = {std::abs(static_cast<int32_t>(batter)),
                     pitcher,
                     pitchType,
                     cell,
                     hasCurve,
                     balls,
                     strikes,
                     outcome,
                     timing,
                     firstPitchDone,
                     recentRate};
    // Tested first, so a hit batter gets his two lines whatever the count. The next test sends
    // only counts short of a walk or strikeout to ordinaryPitch.
    if (outcome == HIT_BATTER) {
        hitBy.say();
        hitByAfter.say();
    } else if (outcome != WALK_CALL && balls < 4 && strikes < 3) {
        ordinaryPitch(p);
    } else {
        endOfAtBat(p);
    }
    PBP_QueueSpacer();
    return 0;
}

// Where the ball went.

namespace {

constexpr int32_t KINDS = 6;
constexpr int32_t ZONES = 10;
constexpr int16_t PLAIN = -1;  // the zone's entry of the plain kind
constexpr int16_t ALT_A = -2, ALT_B = -4, ALT_C = -8;
constexpr int16_t UNRECORDED = 0;
// The table below is int16_t, so L + 58 must fit in 16 bits; brace initialisation rejects a
// constant that does not.
constexpr int32_t L = pbpclip::HIT_LOCATION;

// Kind x 10 + zone.
constexpr int16_t LOCATIONS[KINDS * ZONES] = {
    L + 0,  L + 1,  L + 2,  L + 3,  L + 4,  L + 5,  L + 6,  L + 7,  L + 8,  L + 9,  L + 10, PLAIN,
    L + 12, ALT_A,  L + 14, PLAIN,  L + 16, ALT_B,  L + 18, L + 19, L + 20, L + 21, PLAIN,  L + 23,
    ALT_C,  L + 25, L + 26, PLAIN,  L + 28, L + 29, ALT_A,  L + 31, L + 32, L + 33, PLAIN,  L + 35,
    ALT_B,  L + 37, L + 38, ALT_C,  L + 40, ALT_B,  L + 42, PLAIN,  L + 44, L + 45, L + 46, ALT_A,
    L + 48, L + 49, L + 50, L + 51, ALT_C,  L + 53, L + 54, PLAIN,  L + 56, L + 57, L + 58, UNRECORDED,
};

PbpGroup alternatives[3] = {{pbpclip::HIT_LOCATION_ALT, 6, 3},
                            {pbpclip::HIT_LOCATION_ALT + 6, 6, 3},
                            {pbpclip::HIT_LOCATION_ALT + 12, 6, 3}};
PbpGroup fouls[4] = {{pbpclip::HIT_LOCATION_FOUL, 4, 2},
                     {pbpclip::HIT_LOCATION_FOUL + 4, 4, 2},
                     {pbpclip::HIT_LOCATION_FOUL + 8, 4, 2},
                     {pbpclip::HIT_LOCATION_FOUL + 12, 4, 2}};

bool recorded(int32_t clip) {
    return clip >= pbpclip::HIT_LOCATION && clip < pbpclip::HIT_LOCATION + KINDS * ZONES;
}

}  // namespace

int32_t PBP_QueueHitLocation(int16_t kind, int16_t zone, int16_t, int16_t) {
    if (zone < 0) {
        // Negative zones are fouls: -1 to -4 map to groups 0 to 3 without regard to kind, and
        // lower ones are silent.
        if (zone >= -4) fouls[-zone - 1].say();
        return 0;
    }
    if (kind < 0 || kind >= KINDS || zone >= ZONES) return 0;
    int32_t entry = LOCATIONS[kind * ZONES + zone];
    // The first ten entries are the plain kind and contain no PLAIN, so one step is enough: kind
    // 1, zone 1 becomes L + 1.
    if (entry == PLAIN) entry = LOCATIONS[zone];
    if (entry == ALT_A || entry == ALT_B || entry == ALT_C) {
        alternatives[entry == ALT_A ? 0 : entry == ALT_B ? 1 : 2].say();
        return 0;
    }
    PBP_Clip(recorded(entry) ? entry : pbpclip::LOCATION_GENERIC);
    return 0;
}
