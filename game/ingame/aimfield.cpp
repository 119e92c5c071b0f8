// The mouse interface on the fielding side: steering a fielder toward the cursor's point,
// snapping to bases, and the throw and pick-off menus opened at the cursor.
#include <algorithm>
#include <cstdlib>

#include "game/ingame/aim.h"
#include "game/ingame/padnet.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/hud.h"
#include "game/ingame/huddraw.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "tolm/pc/screensize.h"

namespace {

// The number matches the pitcher card's widget in the HUD calls below.
constexpr int32_t kPitcherCard = 5;
// Limits are squared field distances, so no root is needed: 2048 is about 45 units, 8192 about 90
// and 768 about 27.
constexpr int64_t kReachSquared = 2048, kNearSquared = 8192, kHomeSnapSquared = 768;
// Throw-menu items relative to the menu's centre (640 x 480 units), each 20 x 20.
constexpr AimPoint kItemOffsets[5] = {{-11, -36}, {-35, -12}, {14, -11}, {-10, 15}, {-9, -9}};
// The offsets above name an item's top-left corner, so half of this size is added to reach its
// centre: item 4 at -9 ends up 1 unit right of and below the menu's centre.
constexpr int32_t kItemSize = 20;
// The items reach from -36 to 35 units around the centre, so they fit inside this box with a
// border left over.
constexpr int32_t kMenuWidth = 100, kMenuHeight = 90;
// Moves between items: up, down, left, right from items 0..4.
constexpr int32_t kMoves[4][5] = {{0, 0, 0, 4, 0}, {4, 3, 3, 3, 3}, {1, 1, 4, 1, 1}, {2, 4, 2, 2, 2}};
// Base directions of items 0..3 (second, third, first, home).
constexpr int32_t kItemDirections[4] = {0, 768, 256, 512};

AimState& S() { return AIM_state; }
MatchState& M() { return MATCH_state; }
// While the hold is on, the pointer is parked at the screen's centre and the player's own position
// waits in the anchor.
bool held() { return (S().state & AIMS_HOLD) != 0; }
bool snapped() { return (S().activity & AIMA_SNAP) != 0; }
int32_t now() { return M().tickCounter; }
// Meaningful only while snapped() is true: releasing the snap zeroes these bits, and 0 is also the
// number of home.
int32_t snapBase() {
    return static_cast<int32_t>((S().activity & AIMA_SNAP_BASE_MASK) >> AIMA_SNAP_BASE_SHIFT);
}
bool overScorePanel() { return (S().activity & AIMA_SCORE_PANEL) != 0; }
// Multiplying before dividing keeps the fraction until the end: 20 units on a screen 1024 wide
// give 32 pixels. The result truncates toward zero.
int32_t scaleX(int32_t units) { return units * GRAPH_screensize().width / 640; }
int32_t scaleY(int32_t units) { return units * GRAPH_screensize().height / 480; }

// Moves the system pointer too, so that a window's pointer stays with the cursor.
void setCursor(int32_t x, int32_t y) { AIM_SetCursor(x, y); }

// Height is ignored, and the coordinates are cut to whole units. The 64-bit type matters because a
// difference of 100000 already squares to more than 32 bits can hold.
int64_t squaredDistance(const float* p, int32_t x, int32_t z) {
    const int64_t dx = static_cast<int64_t>(p[0]) - x, dz = static_cast<int64_t>(p[2]) - z;
    return dx * dx + dz * dz;
}

// The null test comes first so that a missing fielder does not match a missing pad player.
bool isPadPlayer(const PlayerActor* a) { return a != nullptr && a == AIMS_PadPlayer(); }

void projectClamped(const float p[3], AimPoint* out) {
    int32_t x = 0, y = 0;
    // A point that cannot be projected leaves the caller's old value in place, so the anchor stays
    // where it was.
    if (!AIMS_ProjectPoint(p, &x, &y)) return;
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    out->x = std::clamp(x, 0, z.width - 5);
    out->y = std::clamp(y, 0, z.height - 5);
}

void actorPoint(const PlayerActor* a, float p[3]) {
    for (int32_t i = 0; i < 3; ++i) p[i] = static_cast<float>(a->pos[i]);
}

void basePoint(int32_t base, float p[3]) {
    const FieldPoint& b = M().basePoint[base];
    p[0] = static_cast<float>(b.x);
    p[1] = static_cast<float>(b.y);
    p[2] = static_cast<float>(b.z);
}

// The ball holder is not the pitcher, or the throwing setting offers the cut-off.
bool cutoffShown() {
    return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_THROWING) == 1 || M().holder != M().pitcher;
}

// The state set here later decides in AIM_DrawThrowMenu what the items send: 0x4000 on mouse
// button 1 for the left menu, 0x8000 on button 2 for the right one.
void openThrowMenuFor(int right) {
    AIMS_SetReturn(AIM_FIELD_BALL);
    AIM_SetState(right ? AIM_THROW_RIGHT : AIM_THROW_LEFT);
    AIM_OpenThrowMenu(right);
}

void fieldingWithoutBall() {
    AimState& s = S();
    s.state |= AIMS_CURSOR_HIDDEN;
    if (overScorePanel()) {
        // Over the score panel one button bit is let through, and the direction is dropped so that
        // the fielder is not steered by a pointer meant for the panel.
        AIMS_SetOutputs(s.buttons & 0x0008, AIM_NO_DIRECTION);
        return;
    }
    // Steering comes first because the tests below read the direction and the near flag it sets.
    AIM_SteerFielder();
    // The right button wins when both are down and drops the direction; the left one replaces the
    // buttons but keeps the direction just steered.
    if (s.mouseButtons & 2) {
        AIMS_SetOutputs(0x1000, AIM_NO_DIRECTION);
    } else if (s.mouseButtons & 1) {
        s.buttons = 0x8000;
    } else if (!(s.activity & AIMA_NEAR) && s.direction != AIM_NO_DIRECTION) {
        // Taps of the speed-burst button on every second tick.
        s.activity ^= AIMA_PULSE;
        // The pulse bit flips on each pass through here, giving a press and then a release. After
        // a press the pause of 2 makes AIMS_SettleButtons end the next two ticks early, so the
        // flip back waits for the third.
        s.buttons = (s.activity & AIMA_PULSE) ? 0x4000 : 0;
        if (s.buttons) AIMS_SetPause(2);
    } else {
        s.buttons = 0;
    }
}

void fieldingWithBall() {
    AimState& s = S();
    s.state |= AIMS_CURSOR_HIDDEN;
    if (overScorePanel()) return;
    // The fielder keeps running while the menu is not yet open: steering sets the direction, and
    // only the buttons are cleared afterwards.
    AIM_SteerFielder();
    s.buttons = 0;
    // Here the left button wins when both are down, the reverse of the order without the ball.
    if (s.mouseButtons & 1)
        openThrowMenuFor(0);
    else if (s.mouseButtons & 2)
        openThrowMenuFor(1);
}

void hitDrag() {
    AimState& s = S();
    // Neutral outputs are set first, so a released button or a drag that is too short sends
    // nothing.
    AIMS_SetOutputs(0, AIM_NO_DIRECTION);
    const int32_t dx = s.cursorX - s.dragOrigin.x, dy = s.cursorY - s.dragOrigin.y;
    // A drag needs at least 3 pixels on one axis: (2, -2) is still ignored, (3, 0) counts.
    if (!(s.mouseButtons & 1) || (std::abs(dx) <= 2 && std::abs(dy) <= 2)) return;
    // Directions count 1024 to a full turn, so 256 turns the measured angle by a quarter.
    s.direction = AIMS_RoundDirection(AIMS_Angle(static_cast<float>(dx), static_cast<float>(dy)) + 256);
}

// Step 3 of the fielding step: the state the game flow asks for.
void followFlow() {
    AimState& s = S();
    const uint8_t f = M().flowState;
    const int32_t st = AIM_GetState();
    // These flow states end fielding: the pointer goes back to its anchor, and item -1 makes the
    // next menu open on its centre item.
    if (f == 20 || f == 13 || f <= 5) {
        AIM_ReleaseSnap();
        AIM_ReleaseHold();
        AIM_SetState(AIM_IDLE);
        s.popupItem = -1;
    } else if (f == 8) {
        // The origin is taken only on entering the state. Taking it on each tick would keep the
        // drag at zero length.
        if (st != AIM_HIT_DRAG) {
            s.dragOrigin = {s.cursorX, s.cursorY};
            AIM_SetState(AIM_HIT_DRAG);
        }
    } else if (f >= 14 && f <= 18) {
        s.state &= ~AIMS_CURSOR_HIDDEN;
        AIM_SetState(AIM_IDLE);
    }
    // This test comes after the flow's choice so that a visible pitcher card overrides it, except
    // while the pick-off menu is open, which would otherwise be closed under the player.
    if (HUD_IsWidgetShown(kPitcherCard) && AIM_GetState() != AIM_PICKOFF) {
        AIM_SetState(AIM_PITCH_CARD);
        AIM_ReleaseHold();
    }
}

}  // namespace

void AIM_EnterFieldingWait() {
    // The game flow can call this at times when the mouse does not play the fielding side; the
    // state is then left as it is.
    if (!(S().activity & AIMA_ACTIVE) || !AIM_OnFieldingSide() || AIMS_InReplay() || M().contest) return;
    AIM_SetState(AIM_FIELD_WAIT);
    AIM_ReleaseHold();
}

void AIM_EnterFieldingControl() {
    if (!(S().activity & AIMA_ACTIVE) || !AIM_OnFieldingSide() || AIMS_InReplay() || M().contest) return;
    AIM_SetState(AIM_FIELD_BALL);
    AIM_ReleaseHold();
}

void AIM_ResetFieldingState() {
    AimState& s = S();
    const int32_t st = AIM_GetState();
    // Only a throw in progress is reset, so a menu still open or another state survives the call.
    if (st != AIM_THROWING_LEFT && st != AIM_THROWING_RIGHT) return;
    s.popupButtons = 0;
    s.popupDirection = AIM_NO_DIRECTION;
    // The next state depends on whether an active fielder exists at this moment, not on who threw.
    AIM_SetState(AIMS_ActiveFielder() ? AIM_FIELD_BALL : AIM_FIELD_WAIT);
    AIM_ReleaseSnap();
    s.popupItem = -1;
    // Both buttons must be let go before the fielding step runs again. The step tests whether a
    // button is down, not whether it was just pressed, so the click that chose the throw would
    // otherwise open a new menu at once.
    s.releaseMask = 3;
}

void AIM_ThrowStarted() {
    if (!(S().activity & AIMA_ACTIVE) || !AIM_OnFieldingSide() || AIMS_InReplay() || M().contest) return;
    // The state is read once, before the tests, so one change cannot trigger the next. The
    // throwing states then repeat the stored menu outputs on each fielding step.
    const int32_t st = AIM_GetState();
    if (st == AIM_THROW_LEFT) AIM_SetState(AIM_THROWING_LEFT);
    if (st == AIM_THROW_RIGHT) AIM_SetState(AIM_THROWING_RIGHT);
    if (st == AIM_PICKOFF) AIM_SetState(AIM_PICKOFF_THROWING);
}

void AIM_RequestRecentre() {
    // This just leaves a request; the cursor moves when AIM_FieldingStep next runs and clears the
    // flag.
    if ((S().activity & AIMA_ACTIVE) && !AIMS_InReplay() && !M().contest) S().state |= AIMS_RECENTRE;
}

void AIM_FieldingStep() {
    AimState& s = S();
    // Hot spots run before the state is looked at, since a click may change it; the answer is kept
    // for the pitching step at the end.
    const int32_t r = AIM_ProcessHotspots();
    if (s.state & AIMS_RECENTRE) {
        const PlayerActor* f = AIMS_ActiveFielder();
        // The pointer is parked only if the fielder in play is the one this pad controls.
        // Otherwise a hold left over from before is dropped.
        if (f != nullptr && isPadPlayer(f)) {
            AIM_HoldCursor();
            AIM_SetState(AIM_FIELD_BALL);
        } else {
            AIM_ReleaseHold();
        }
        s.state &= ~AIMS_RECENTRE;
        if (AIM_GetState() == AIM_HIT_DRAG) return;
    } else {
        // The snap is settled before the hold is checked, because the check uses a wider limit
        // while snapped and needs the hold origin a new snap records.
        AIM_SnapToBase();
        AIM_CheckHold();
    }
    // While the pointer is free the anchor follows it, so the anchor is current when a hold
    // begins.
    if (!held()) s.anchor = {s.cursorX, s.cursorY};
    // With another fielder active the origin is moved along each tick, so slow movement does not
    // add up and only a jump of more than 3 pixels in one tick ends the hold.
    if (AIM_GetState() == AIM_FIELD_BALL && held() && !isPadPlayer(AIMS_ActiveFielder()))
        s.holdOrigin = {s.cursorX, s.cursorY};
    // The flow may replace the state here, so the switch below reads it again.
    followFlow();
    switch (AIM_GetState()) {
    case AIM_FIELD_WAIT: fieldingWithoutBall(); break;
    case AIM_FIELD_BALL: fieldingWithBall(); break;
    case AIM_THROW_LEFT:
    case AIM_THROW_RIGHT:
        // The hold ends before the menu moves, or the parked position would be left in force while
        // the menu places the pointer on its items.
        AIM_ReleaseHold();
        AIM_MoveInThrowMenu();
        AIMS_MarkEvent();
        break;
    case AIM_THROWING_LEFT:
    case AIM_THROWING_RIGHT:
    case AIM_PICKOFF_THROWING:
        // The chosen throw is sent again on each tick until no fielder is active.
        if (AIMS_ActiveFielder() == nullptr)
            AIM_SetState(AIM_IDLE);
        else
            AIMS_SetOutputs(static_cast<uint32_t>(s.popupButtons), s.popupDirection);
        break;
    case AIM_HIT_DRAG: hitDrag(); break;
    case AIM_PICKOFF:
        AIM_ReleaseHold();
        AIM_MoveInThrowMenu();
        // Unlike the throw menus above, the pick-off menu sends its stored outputs while it is
        // still open; they are zero and without direction when it opens.
        AIMS_SetOutputs(static_cast<uint32_t>(s.popupButtons), s.popupDirection);
        AIMS_MarkEvent();
        break;
    default: AIMS_PitchStep(r); break;
    }
}

void AIM_SteerFielder() {
    AimState& s = S();
    const int32_t st = AIM_GetState();
    // Called from other states, this only clears what a menu or snap left behind.
    if (st != AIM_FIELD_WAIT && st != AIM_FIELD_BALL) {
        s.popupItem = -1;
        AIM_ReleaseSnap();
        return;
    }
    AIM_TrackFielderOnScreen();
    s.activity &= ~(AIMA_NEAR | AIMA_REACHED);
    // A hold without a snap means the fielder has arrived, so no new heading is worked out until
    // the player moves the pointer enough to end it.
    if (held() && !snapped()) return;
    PlayerActor* player = AIMS_PadPlayer();
    if (player == nullptr) return;
    if ((s.state & AIMS_CURSOR_HIDDEN) && (s.state & AIMS_VIEW_SET)) {
        float p[3];
        // The point is copied only on success, so a cursor off the field leaves the last target in
        // force.
        if (AIMS_CursorToField(p)) std::copy(p, p + 3, s.fieldPoint);
    }
    if (snapped()) {
        float b[3];
        basePoint(snapBase(), b);
        // Arrival at a snapped base is measured from the base itself, not from the cursor's point.
        if (squaredDistance(b, player->pos[0], player->pos[2]) < kReachSquared) return;
    }
    const int64_t d2 = squaredDistance(s.fieldPoint, player->pos[0], player->pos[2]);
    // Near and reached are separate limits. At 60 units the square is 3600, so the fielder still
    // runs but fieldingWithoutBall stops tapping the speed burst; at 40 units it is 1600 and he
    // stops.
    if (d2 < kNearSquared) s.activity |= AIMA_NEAR;
    if (d2 >= kReachSquared) {
        if (AIMS_ActiveFielder() == nullptr) AIM_ReleaseHold();
        // With the fielding setting at 2 and no active fielder, the direction is not set from the
        // cursor.
        const bool noAid = AIMS_ActiveFielder() == nullptr &&
                           DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_FIELDING) == 2;
        if (!noAid) {
            const int32_t to[3] = {static_cast<int32_t>(s.fieldPoint[0]), 0,
                                   static_cast<int32_t>(s.fieldPoint[2])};
            // The heading is turned back an eighth of a turn and then by the stored heading; the
            // mask wraps negative results. With a stored heading of 0, 100 - 128 = -28 becomes
            // 996.
            s.direction = (FIELDER_HeadingTo(player->pos, to) - 128 + s.heading) & 0x3FF;
        }
        AIMS_MarkEvent();
    } else if (!(s.activity & AIMA_REACHED)) {
        // On arrival the direction is dropped and the pointer parked, which makes the early return
        // above take over from the next tick.
        s.activity |= AIMA_REACHED;
        s.direction = AIM_NO_DIRECTION;
        AIM_HoldCursor();
    }
}

void AIM_SnapToBase() {
    AimState& s = S();
    const uint8_t f = M().flowState;
    // Snapping belongs to flow states 7 to 19 with a fielder in play; elsewhere a leftover snap is
    // dropped.
    if (f < 7 || f > 19 || AIMS_ActiveFielder() == nullptr) {
        AIM_ReleaseSnap();
        return;
    }
    // A fresh snap is kept for a quarter of a second, so the target cannot flicker between bases.
    if (snapped() && now() < s.snapTime) return;
    float p[3];
    if (!AIMS_CursorToField(p)) return;
    for (int32_t base = 0; base < 4; ++base) {
        const FieldPoint& b = M().basePoint[base];
        // Home has the smaller radius, about 27 units against 45 for the other bases.
        const int64_t reach = base == 0 ? kHomeSnapSquared : kReachSquared;
        if (squaredDistance(p, b.x, b.z) >= reach) continue;
        // Holding again would overwrite the anchor with the parked position, so it is done only
        // for a free pointer.
        if (!held()) AIM_HoldCursor();
        // The old base bits must be cleared before the new ones are set, or bases 1 and 2 would
        // merge into 3.
        s.activity = (s.activity & ~AIMA_SNAP_BASE_MASK) | AIMA_SNAP |
                     (static_cast<uint32_t>(base) << AIMA_SNAP_BASE_SHIFT);
        basePoint(base, s.fieldPoint);
        s.snapTime = now() + AIMS_TicksPerSecond() / 4;
        return;
    }
    AIM_ReleaseSnap();
}

void AIM_CheckHold() {
    AimState& s = S();
    if (!held()) return;
    const int32_t dx = s.cursorX - s.holdOrigin.x, dy = s.cursorY - s.holdOrigin.y;
    if (snapped()) {
        // During the first quarter second the pointer is pushed back to its origin, so movement
        // left over from reaching the base does not break the snap.
        if (now() < s.snapTime) {
            setCursor(s.holdOrigin.x, s.holdOrigin.y);
        } else if (std::abs(dx) > 9 || std::abs(dy) > 9) {
            AIM_ReleaseSnap();
            s.snapTime = now() + AIMS_TicksPerSecond() / 4;
        }
        return;
    }
    // Up to 3 pixels of jitter on each axis keep the hold.
    if (dx < -3 || dx > 3 || dy < -3 || dy > 3) AIM_ReleaseHold();
}

void AIM_HoldCursor() {
    AimState& s = S();
    // The anchor must be saved before the pointer is moved, since it is where AIM_ReleaseHold
    // returns it.
    s.anchor = {s.cursorX, s.cursorY};
    s.state |= AIMS_HOLD;
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    setCursor(z.width / 2, z.height / 2);
    // The origin is read after the move, so the displacement starts at zero.
    s.holdOrigin = {s.cursorX, s.cursorY};
}

void AIM_ReleaseHold() {
    AimState& s = S();
    // Without a hold the pointer must not jump to the anchor, so the call does nothing and can be
    // repeated on each tick.
    if (!held()) return;
    s.state &= ~AIMS_HOLD;
    setCursor(s.anchor.x, s.anchor.y);
}

// The base number is cleared along with the flag, while the hold and the snap time are left alone.
void AIM_ReleaseSnap() { S().activity &= ~(AIMA_SNAP | AIMA_SNAP_BASE_MASK); }

void AIM_TrackFielderOnScreen() {
    AimState& s = S();
    const PlayerActor* player = AIMS_PadPlayer();
    // An active fielder has to be the pad's player; with none active the pad's player stands in
    // for him. Without a view nothing can be projected.
    if (player == nullptr || !isPadPlayer(AIMS_ActiveFielder() ? AIMS_ActiveFielder() : player) ||
        !(s.state & AIMS_VIEW_SET))
        return;
    float p[3];
    // The anchor is moved while the pointer is parked, so that on release it reappears over the
    // base or the running fielder and not at a spot the camera has left.
    if (held()) {
        if (snapped())
            basePoint(snapBase(), p);
        else
            actorPoint(player, p);
        projectClamped(p, &s.anchor);
    } else if (s.mouseButtons != 0) {
        projectClamped(s.fieldPoint, &s.anchor);
    }
}

// ---- throw menus ----------------------------------------------------------------------------
void AIM_OpenThrowMenu(int right) {
    AimState& s = S();
    if (right)
        s.state |= AIMS_RIGHT_MENU;
    else
        s.state &= ~AIMS_RIGHT_MENU;
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    s.menuW = scaleX(kMenuWidth);
    s.menuH = scaleY(kMenuHeight);
    // The centre is kept half a menu away from the edges. At 640 wide a cursor at 10 gives a
    // centre of 50 and a left edge of 0. The max keeps the upper bound from falling below the
    // lower, which std::clamp does not allow.
    const int32_t cx = std::clamp(s.cursorX, s.menuW / 2, std::max(s.menuW / 2, z.width - s.menuW / 2));
    const int32_t cy = std::clamp(s.cursorY, s.menuH / 2, std::max(s.menuH / 2, z.height - s.menuH / 2));
    s.menuX = cx - s.menuW / 2;
    s.menuY = cy - s.menuH / 2;
    for (int32_t i = 0; i < 5; ++i)
        s.items[i] = {cx + scaleX(kItemOffsets[i].x + kItemSize / 2),
                      cy + scaleY(kItemOffsets[i].y + kItemSize / 2)};
    // A valid item from before stays selected; -1 or another value out of range selects the
    // centre.
    if (s.popupItem < 0 || s.popupItem > 4) s.popupItem = 4;
    // The pointer starts exactly on the item's centre, so AIM_MoveInThrowMenu sees no displacement
    // at first.
    setCursor(s.items[s.popupItem].x, s.items[s.popupItem].y);
    s.pointer = {s.cursorX, s.cursorY};
    s.popupButtons = 0;
    s.popupDirection = AIM_NO_DIRECTION;
}

int32_t AIM_PopupItem() { return S().popupItem; }
void AIM_PopupItemCentre(int32_t item, int32_t* x, int32_t* y) {
    // A bad item number leaves the caller's variables untouched.
    if (item < 0 || item > 4) return;
    *x = S().items[item].x;
    *y = S().items[item].y;
}

void AIM_MoveInThrowMenu() {
    AimState& s = S();
    if (s.popupItem < 0 || s.popupItem > 4) s.popupItem = 4;
    const AimPoint c = s.items[s.popupItem];
    const int32_t dx = s.cursorX - c.x, dy = s.cursorY - c.y;
    // The dead zone is 7 by 5 units, scaled to the screen, around the selected item.
    if (std::abs(dx) <= scaleX(7) && std::abs(dy) <= scaleY(5)) return;
    // The longer axis decides, and a tie counts as horizontal. From item 4 a move of (-10, 3)
    // picks row 2, left, and the table gives item 1.
    const int32_t move = std::abs(dx) >= std::abs(dy) ? (dx < 0 ? 2 : 3) : (dy < 0 ? 0 : 1);
    s.popupItem = kMoves[move][s.popupItem];
    // Jumping to the new item's centre resets the displacement, so one long push does not race
    // through several items.
    setCursor(s.items[s.popupItem].x, s.items[s.popupItem].y);
    s.pointer = {s.cursorX, s.cursorY};
}

namespace {

// Items are stored by their centres, hence the half sizes. The item number travels with the spot
// as its data.
int32_t itemSpot(int32_t item, int32_t value, int32_t direction, int32_t buttons) {
    AimState& s = S();
    const int32_t w = scaleX(kItemSize), h = scaleY(kItemSize);
    const int32_t spot =
        AIM_AddHotspot(value, direction, s.items[item].x - w / 2, s.items[item].y - h / 2, w, h, buttons, 0);
    AIM_SetHotspotData(spot, item);
    return spot;
}

void drawItem(int32_t item, int32_t spot) {
    const AimState& s = S();
    // The selected item is lit even when the pointer is not over its spot.
    const bool hot = AIM_HotspotUnderCursor(spot) || s.popupItem == item;
    const int32_t w = scaleX(kItemSize), h = scaleY(kItemSize);
    HUD_FillRect(s.items[item].x - w / 2, s.items[item].y - h / 2, w, h, hot ? 0xC0FFFF50 : 0x80C0C0C0);
}

void drawMenu(int32_t value, int32_t buttons, bool cutoff) {
    AimState& s = S();
    HUD_DrawBox(s.menuX, s.menuY, s.menuW, s.menuH, 1);
    // Drawing also adds the click areas, so a menu that is not drawn adds none here.
    for (int32_t item = 0; item < 4; ++item) {
        drawItem(item, itemSpot(item, value, kItemDirections[item], buttons));
    }
    if (cutoff) drawItem(4, itemSpot(4, value, AIM_NO_DIRECTION, buttons));
    AIM_AddHotspot(AIM_VALUE_BACK, AIM_NO_DIRECTION, s.menuX, s.menuY, s.menuW, s.menuH, buttons, 0);
    HUD_MarkDirtyRect(s.menuX, s.menuY, s.menuW, s.menuH);
}

}  // namespace

void AIM_DrawThrowMenu() {
    const int32_t st = AIM_GetState();
    const uint8_t f = M().flowState;
    // Flow states up to 12 and state 19 allow the menu; 13 to 18 and 20 onward hide it although
    // the state still says it is open.
    if ((st != AIM_THROW_LEFT && st != AIM_THROW_RIGHT) || AIMS_InReplay() || PAD_GetNetCommMode() == 2 ||
        (f != 19 && f >= 13))
        return;
    const bool rightMenu = st == AIM_THROW_RIGHT;
    drawMenu(rightMenu ? 0x8000 : 0x4000, rightMenu ? 2 : 1, cutoffShown());
}

void AIM_DrawPickoffMenu() {
    if (AIM_GetState() != AIM_PICKOFF) return;
    AimState& s = S();
    HUD_DrawBox(s.menuX, s.menuY, s.menuW, s.menuH, 1);
    // The four bases are sent with 0x8000 on the right button, the same as in the right throw
    // menu.
    for (int32_t item = 0; item < 4; ++item) drawItem(item, itemSpot(item, 0x8000, kItemDirections[item], 2));
    // The centre item goes back here, where the throw menus use it for the cut-off.
    drawItem(4, itemSpot(4, AIM_VALUE_BACK, AIM_NO_DIRECTION, 2));
    AIM_AddHotspot(AIM_VALUE_BACK, AIM_NO_DIRECTION, s.menuX, s.menuY, s.menuW, s.menuH, 2, 0);
}
