// The batted ball: from the contact's measures and the batter's ratings to a hit type, an
// exit speed, a launch angle, a direction and a spin, and its launch.
#include <cstdlib>

#include "game/broadcast/camera.h"
#include "game/league/difficulty.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/fixed16.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kOne = 65536, kHalf = 32768;
// One column is drawn from each row and the four values are added. All first columns give 57802,
// about 0.88, and all last columns 65534, just under 1.0.
constexpr int32_t kLuck[4][4] = {
    {57016, 58982, 60293, 60620}, {655, 983, 1310, 2293}, {131, 327, 655, 1507}, {0, 65, 131, 1114}};
// Factors 0.65, 0.85 and 0.98 by CPU play level; the timing factors are 0.90, 0.95 and 0.98.
constexpr int32_t kWindowScale[3] = {42598, 55706, 64225};  // across and height
constexpr int32_t kTimingScale[3] = {58982, 62259, 64225};
constexpr int32_t kComebackReward = 26;
constexpr int32_t kMomentumEdge = 20;
constexpr int32_t kBuntSpread = 728;
// 546 is 3 degrees and the bunt step of 728 is 4 degrees, with 65536 to a full turn.
constexpr int32_t kSpreadUnit = 546;
constexpr int32_t kDirectionReach = 20935;  // 115 degrees
// 55 and 35 degrees, which mirror each other about the 45 degree line between the foul lines.
constexpr int32_t kRightHanded = 10012, kLeftHanded = 6371, kStanceReach = 6371;
constexpr int32_t kMaxExitAngle = 13653;  // 75 degrees
constexpr int32_t kForcedAngle = 8192;

enum : int32_t { kFly = 1, kLine = 2, kGround = 3, kPopUp = 4, kBuntHit = 5, kChopper = 6 };

struct HitShape {
    int32_t lo, hi;    // launch angle, 16-bit
    int32_t min, max;  // speed, whole units
    int32_t view;      // the fielding view the hit asks for
    int32_t reverse;   // and the reverse-angle camera
};
constexpr int32_t kRevFly = 137, kRevLine = 118, kRevGround = 140;
// Indexed by hit type. 4004 is 22 degrees, 10012 is 55, 18204 is 100, -5461 is -30 and -14563 is
// -80. The bunt row supplies only its camera settings, since hit_bunt works out angle and speed
// itself.
constexpr HitShape kShapes[7] = {
    {0, 4004, 20, 50, 0, kRevLine},         {4004, 10012, 25, 55, 1, kRevFly},
    {0, 4004, 20, 50, 0, kRevLine},         {-5461, 0, 15, 45, 0, kRevGround},
    {10012, 18204, 15, 45, 1, kRevFly},     {0, 0, 3, 3, 0, kRevGround},
    {-14563, -5461, 15, 35, 0, kRevGround},
};

// The fielding cameras follow the kind of hit.
void choose_fielding_camera(int32_t type) {
    CAMERA_SetAutoFieldingView(kShapes[type].view);
    CAMERA_SetReverseCamera(kShapes[type].reverse);
}

MatchState& M() { return MATCH_state; }
PlayerActor* batter() { return MATCH_Actor(M(), M().batter); }
int32_t cpu_play_field() { return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY); }
// The shift is done unsigned so that negative whole numbers, such as the -3 in
// BAT_LaunchBattedBall, convert cleanly.
int32_t fixed(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }
bool batting_human() { return MATCH_IsSideHuman(M().battingSide & 1) != 0; }
int32_t signed16(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a)); }

// A rating of the current batter, or 0 when there is no batter or no record for him.
int32_t field_of(int32_t field) {
    MatchState& m = M();
    const PlayerActor* a = batter();
    const PlayerRecord* r = a ? MATCH_Record(m, a->record) : nullptr;
    return r ? PLAYER_GetRecordField(r, field) : 0;
}

int32_t level_of(int32_t field) { return BAT_MomentumAdjust(BAT_RatingLevel(field_of(field))); }

// Holds when either team has the reward active and a CPU side is batting while behind in runs. It
// raises the ratings used for speed, turns about half the swings into flies and gives flies their
// top speed.
bool comeback() {
    MatchState& m = M();
    const int32_t side = m.battingSide & 1;
    const bool reward = REWARD_IsActiveForTeam(kComebackReward, m.teams[0]) ||
                        REWARD_IsActiveForTeam(kComebackReward, m.teams[1]);
    return reward && !batting_human() && m.totals[side].runs < m.totals[1 - side].runs;
}

bool has_controller() {
    const PlayerActor* a = batter();
    return a && a->pad;
}

// 20 degrees for row 1, level for row 3 and 10 degrees otherwise. Exit speed is highest at this
// angle, and the spin changes its sense there.
int32_t aimed_angle() {
    const int32_t row = M().aimRow;
    return row == 1 ? 3640 : row == 3 ? 0 : 1820;
}

struct Windows {
    int32_t low[3], high[3];
};

Windows sweet_spots() {
    MatchState& m = M();
    // Better levels widen all three windows. Levels 3 and 3 give s = 7/14 = 0.5, so the first
    // width is halfway between 0.40 and 0.85, or 0.625, and its window runs from 0.1875 to 0.8125.
    const int32_t s = (level_of(18) + level_of(19) + 1) * kOne / 14;
    int32_t width[3] = {MATCH_LerpFixed(s, 26214, 55706), MATCH_LerpFixed(s, 39322, 58982),
                        MATCH_LerpFixed(s, 26214, 58982)};
    for (int32_t& w : width) {
        // Power swings keep 70 percent of each width.
        if (m.swingKind == BAT_POWER) w = FIX_mul(w, 45875);
    }
    if (!batting_human()) {
        const int32_t level = cpu_play_field() % 3;
        width[0] = FIX_mul(width[0], kWindowScale[level]);
        width[1] = FIX_mul(width[1], kWindowScale[level]);
        width[2] = FIX_mul(width[2], kTimingScale[level]);
    }
    Windows win{};
    for (int i = 0; i < 3; ++i) {
        win.low[i] = kHalf - width[i] / 2;
        win.high[i] = kHalf + width[i] / 2;
    }
    return win;
}

// -1 below the window, 0 inside, 1 above; the error through `error`.
int32_t miss(int32_t measure, int32_t low, int32_t high, int32_t* error) {
    *error = 0;
    // The error grows from 0 at the window's edge to 1 at the end of the range: with low at 0.2, a
    // measure of 0.1 gives 0.5.
    if (measure < low) {
        *error = MATCH_FractionFixed(measure, low, 0);
        return -1;
    }
    if (measure > high) {
        *error = MATCH_FractionFixed(measure, high, kOne);
        return 1;
    }
    return 0;
}

// Averages n draws of 0..7 and takes the distance from 3, so more draws crowd toward column 0, the
// least luck. Five draws adding up to 19 average 4 and give column 1; an average of 7 is capped to
// 3.
int32_t luck_index(int32_t n) {
    const int32_t draws = n < 1 ? 1 : n;
    int32_t sum = 0;
    for (int32_t i = 0; i < draws; ++i) sum += MATCH_Rand15() & 7;
    const int32_t column = std::abs((sum + draws / 2) / draws - 3);
    return column > 3 ? 3 : column;
}

int32_t base_exit_speed(int32_t p, int32_t c) {
    MatchState& m = M();
    if (comeback()) {
        p = 8;
        c = 6;
    }
    // 1.5 p + 0.2 times the pitch speed + 14: p = 4 against 90 gives 6 + 18 + 14 = 38. Power then
    // multiplies by 1.15, a normal swing by 0.95.
    int32_t b = 3 * p * kOne / 2 + FIX_mul(fixed(m.pitchSpeed), 13107) + fixed(14);
    if (m.swingKind == BAT_POWER) {
        b = FIX_mul(b, 75366);
        // Four fifths, rounded: 5 becomes 4. A lower c means more draws in luck_index, and so less
        // luck on average.
        c = (c * 4 + 2) / 5;
    } else if (m.swingKind == BAT_NORMAL) {
        b = FIX_mul(b, 62259);
    }
    int32_t luck = 0;
    for (const auto& row : kLuck) luck += row[luck_index(8 - c)];
    const bool squared =
        (!SETTINGS_block.option245 || !has_controller()) && (m.hitType == kFly || m.hitType == kGround);
    // Luck is at most about 1, so squaring lowers it: 0.88 becomes about 0.78.
    if (squared && DIFF_GetSideSkill(batter()) >= 2) luck = FIX_mul(luck, luck);
    const int32_t t = m.contactTiming;
    // Mistiming costs a power swing in proportion and other swings by its square. At t = 0.5, g is
    // 0.5 or 0.75, and the next line scales the speed by 0.90 or 0.95.
    const int32_t g = m.swingKind == BAT_POWER ? kOne - std::abs(t) : kOne - FIX_mul(t, t);
    b = FIX_mul(FIX_mul(b, luck), 52429 + FIX_mul(13107, g));
    const int32_t i = std::abs(m.insideOutside);
    // Contact at either extreme of this measure keeps 60 percent of the speed, contact in the
    // middle all of it.
    b = FIX_mul(b, 39322 + FIX_mul(26214, kOne - FIX_mul(i, i)));
    return std::abs(b);
}

int32_t exit_speed(int32_t p, int32_t c, int32_t angle) {
    const int32_t base = base_exit_speed(p, c);
    // Speed falls with the cosine of 0.95 times the distance from the aimed angle. The cap of 75
    // degrees leaves at least about a quarter.
    int32_t d = std::abs(FIX_mul(signed16(angle) - aimed_angle(), 62259));
    if (d > kMaxExitAngle) d = kMaxExitAngle;
    return std::abs(FIX_mul(base, FIXED_cos16(d)));
}

// The type's launch angle and clamped speed (16.16).
int32_t hit_as(int32_t type, int32_t p, int32_t c, int32_t* angle) {
    MatchState& m = M();
    // The type must be stored before exit_speed runs, because base_exit_speed reads it to decide
    // on squaring the luck.
    m.hitType = static_cast<uint8_t>(type);
    choose_fielding_camera(type);
    const HitShape& s = kShapes[type];
    *angle = BAT_RandomBetween(s.lo, s.hi);
    int32_t speed = exit_speed(p, c, *angle);
    const int32_t low = fixed(s.min), high = fixed(s.max);
    if (speed < low) speed = low;
    if (speed > high || (type == kFly && comeback())) speed = high;
    return speed;
}

int32_t hit_bunt(int32_t* angle) {
    MatchState& m = M();
    m.hitType = kBuntHit;
    choose_fielding_camera(kBuntHit);
    // A pitch of 90 gives 7 plus 0 to 5. Row 3 keeps a tenth of that, row 1 gives 1.2 times and
    // other rows 0.3, so the floor of 3 at the end often decides.
    const int32_t k = fixed(m.pitchSpeed / 12 + MATCH_Rand15() % 6);
    int32_t speed;
    if (m.aimRow == 3) {
        speed = FIX_mul(k, 6554);
        *angle = BAT_RandomBetween(-7281, 0);
    } else if (m.aimRow == 1) {
        speed = FIX_mul(k, 78643);
        *angle = BAT_RandomBetween(-910, 4550);
    } else {
        speed = FIX_mul(k, 19661);
        *angle = BAT_RandomBetween(-2730, 2730);
    }
    return speed < fixed(3) ? fixed(3) : speed;
}

// The hit type a missed contact turns into; `cut` tells whether the quality suffers.
int32_t type_after_miss(int32_t row, int32_t height, bool* cut) {
    MatchState& m = M();
    const int32_t pitching = 1 - (m.battingSide & 1);
    const bool human = has_controller();
    // More than half of the pitching side's pitches were met low. A batter without a controller
    // then no longer gets the usual result of a low miss; manyHigh does the same for high ones.
    const bool manyLow = m.lowContacts[pitching] > m.sidePitches[pitching] / 2;
    const bool manyHigh = m.highContacts[pitching] > m.sidePitches[pitching] / 2;
    *cut = true;
    if (row == 1) {
        if (height < 0) return !human && manyLow ? kFly : kChopper;
        if (height > 0) return !human && manyHigh ? kFly : kPopUp;
        return kFly;
    }
    if (row == 3) {
        if (height < 0 && (human || !manyLow)) {
            *cut = human;
            return kChopper;
        }
        if (height > 0 && (human || !manyHigh)) return kLine;
        return kGround;
    }
    if (height < 0 && (human || !manyLow)) return kGround;
    if (height > 0 && (human || !manyHigh)) {
        *cut = false;
        return kPopUp;
    }
    return row;
}

}  // namespace

// Past level 13 the spread would vanish and the draw would divide by nothing.
int32_t BAT_BuntSpread(int32_t e) {
    // e = 4 gives 10 steps, 7280 or 40 degrees in all.
    const int32_t w = (14 - e) * kBuntSpread;
    return w < kBuntSpread ? kBuntSpread : w;
}

// Integer division gives coarse levels: 50 becomes 4 and 99 becomes 7.
int32_t BAT_RatingLevel(int32_t rating) { return rating * 255 / 3168; }

int32_t BAT_MomentumAdjust(int32_t level) {
    MatchState& m = M();
    const int32_t cpu = cpu_play_field();
    const int32_t sum = PLAY_MomentumSum();
    const bool home = (m.battingSide & 1) == 0;
    // The one-level lift needs a human batting side or CPU play at 2 or 3, and momentum past 20 in
    // favour of the side at bat. The lifted level stops at 7.
    const bool eligible = cpu == 2 || cpu == 3 || batting_human();
    if (eligible && ((sum > kMomentumEdge && home) || (sum < -kMomentumEdge && !home)))
        return level < 7 ? level + 1 : 7;
    return level;
}

// The mean of three draws makes middle values more likely than the ends. For 4004 to 10012 the
// centre is 7008, and three draws of 0 give 10012.
int32_t BAT_RandomBetween(int32_t lo, int32_t hi) {
    int32_t sum = 0;
    for (int i = 0; i < 3; ++i) sum += MATCH_Rand15() * 2;
    const int32_t t = 2 * (kHalf - sum / 3);
    return signed16(MATCH_InterpSigned(t, lo, hi, (lo + hi) / 2));
}

int32_t BAT_ComputeDirection() {
    MatchState& m = M();
    // Timing from -1 to 1 swings the direction by up to 115 degrees either way, mirrored for a
    // left-handed batter.
    const int32_t v = MATCH_InterpSigned(m.contactTiming, -kDirectionReach, kDirectionReach, 0);
    int32_t d = m.batterSide == 1 ? kLeftHanded - v : v + kRightHanded;
    // Stance angles -100 to 100 turn the result by -35 to 35 degrees; angles beyond count as the
    // ends.
    d += FIX_mul(2 * MATCH_FractionFixed(m.stanceAngle, -100, 100) - kOne, kStanceReach);
    // Level 3 scatters over 4 x 546 = 2184, about 12 degrees, centred on d.
    const int32_t spread = (level_of(19) + 1) * kSpreadUnit;
    d += MATCH_Rand15() % spread - spread / 2;
    return d;
}

// Judges the three measures against the windows, settles on a hit type, then draws angle, speed
// and direction for it. It also leaves the type in m.hitType, which BAT_SetBattedSpin reads.
BattedBall BAT_ComputeBattedBall() {
    MatchState& m = M();
    const int32_t bonus = PLAYER_GetUpgradeBonus(3);
    const int32_t p = level_of(20) + 1 + bonus, c = level_of(18) + bonus, e = level_of(19) + 1 + bonus;
    m.hitType = 0;
    const Windows win = sweet_spots();
    const int32_t measures[3] = {m.measureAcross, m.measureHeight, m.measureTiming};
    int32_t errors[3], sides[3];
    for (int i = 0; i < 3; ++i) sides[i] = miss(measures[i], win.low[i], win.high[i], &errors[i]);
    const int32_t pitching = 1 - (m.battingSide & 1);
    // Counted before type_after_miss, so the present contact is already part of its totals.
    if (sides[1] < 0) ++m.lowContacts[pitching];
    if (sides[1] > 0) ++m.highContacts[pitching];
    const bool clean = !sides[0] && !sides[1] && !sides[2];
    BattedBall out{};
    if (m.forcedOutcome == 3) {
        // A forced outcome is used once. It gives a 45 degree fly at 60 to 79 units and passes
        // over the ratings.
        m.forcedOutcome = 0;
        m.hitType = kFly;
        out.speed = MATCH_Rand15() % 20 + 60;
        out.angle = kForcedAngle;
        out.direction = BAT_ComputeDirection();
        return out;
    }
    if (m.swingKind == BAT_BUNT) {
        int32_t angle;
        out.speed = hit_bunt(&angle) >> 16;
        out.angle = angle;
        const int32_t w = BAT_BuntSpread(e);
        // Each aim column is 11.25 degrees, so column 4 points along 45 degrees and the draw
        // spreads evenly to both sides.
        out.direction = MATCH_Rand15() % w + m.aimColumn * 2048 - w / 2;
        return out;
    }
    int32_t type = m.aimRow;
    bool cut = true;
    if (!clean) type = type_after_miss(m.aimRow, sides[1], &cut);
    int32_t q = kOne;
    // The mean error lowers the speed factor from 0.9 to 0.3: errors 0.5, 0 and 0.1 average 0.2
    // and give 0.78. Pop-ups and choppers keep the full speed.
    if (!clean && cut && type != kPopUp && type != kChopper)
        q = MATCH_LerpFixed((errors[0] + errors[1] + errors[2]) / 3, 58982, 19661);
    if (comeback() && MATCH_Rand15() < 16383) type = kFly;
    // An aim row that is no swing type, such as 0 or 5, becomes a line drive; this also keeps the
    // index into kShapes in range.
    if (type < kFly || type > kChopper || type == kBuntHit) type = kLine;
    int32_t angle;
    const int32_t speed = hit_as(type, p, c, &angle);
    // The quality applies after the clamp in hit_as, so a line drive at its minimum of 20 can
    // still drop to about 6.
    out.speed = FIX_mul(speed, q) >> 16;
    out.angle = angle;
    out.direction = BAT_ComputeDirection();
    return out;
}

// Sets spin about a level axis from how far the launch angle is from the aimed one, and spin about
// the vertical from where along the bat the ball was met. The speed is not used, and a bunt gets
// no spin.
void BAT_SetBattedSpin(int32_t, int32_t direction, int32_t angle) {
    MatchState& m = M();
    int32_t* spin = m.ball.spin;
    spin[0] = spin[1] = spin[2] = 0;
    if (m.hitType == kBuntHit) return;
    const int32_t p = field_of(20) * 255 / 99;
    int32_t a = signed16(angle) - aimed_angle();
    int32_t axis = -kOne;
    if (a < 0) {
        axis = kOne;
        a = -a;
    }
    // The distance is magnified 3.8 times and stops at 90 degrees, reached about 23.7 degrees from
    // the aimed angle.
    int32_t turn = FIX_mul(a, 249037);  // 3.8
    if (turn > 16384) turn = 16384;
    const int32_t strength = MATCH_LerpFixed(p * kOne / 255, 49152, kOne);
    int32_t back = FIX_mul(FIX_mul(FIXED_sin16(turn), fixed(2000)) + fixed(200), strength);
    const int32_t c = FIXED_cos16(turn);
    // The cosine is applied twice, so side spin fades quickly as the other grows: at a turn of 45
    // degrees half is left, at 90 none.
    int32_t side = FIX_mul(
        FIX_mul(FIX_mul(p * 406323 + fixed(1500), c), MATCH_LerpFixed(m.measureAcross, 45875, 78643)), c);
    if (m.batterSide == 1) side = -side;
    if (m.swingKind == BAT_POWER) {
        back = FIX_mul(back, 85197);
        side = FIX_mul(side, 85197);
    }
    const int32_t x = FIX_mul(FIXED_cos16(direction), axis), z = FIX_mul(FIXED_sin16(direction), axis);
    spin[0] = FIX_mul(x, back);
    spin[1] = side;
    spin[2] = FIX_mul(z, back);
}

void BAT_LaunchBattedBall(const int32_t contactPoint[3]) {
    MatchState& m = M();
    PlayerActor* a = batter();
    // Here the aim comes from the contact itself. Height below 0.2 is row 3, up to 0.6 row 2,
    // below 0.9 row 1 and from there row 4. This must precede BAT_ComputeBattedBall, which reads
    // the row.
    if (SETTINGS_block.option245 && (!a || a->pad)) {
        m.aimRow = 2;
        if (m.measureHeight < 13107)
            m.aimRow = 3;
        else if (m.measureHeight >= 58982)
            m.aimRow = 4;
        else if (m.measureHeight > 39322)
            m.aimRow = 1;
        const int32_t shift = MATCH_LerpFixed(m.measureAcross, fixed(3), fixed(-3)) >> 16;
        // Measure 0 gives a shift of 3: column 7 for a right-handed batter, 1 for a left-handed
        // one.
        m.aimColumn = static_cast<uint8_t>(m.batterSide == 1 ? 4 - shift : 4 + shift);
    }
    const BattedBall ball = BAT_ComputeBattedBall();
    BAT_SetBattedSpin(ball.speed, ball.direction, ball.angle);
    BALL_LaunchBatted(contactPoint, ball.speed, ball.direction, ball.angle);
    // Added to the bits already set, so the swing stays marked while BAT_SwingEnded learns to
    // leave him alone.
    if (!m.contest && a) a->action |= BAT_CONTACT;
}
