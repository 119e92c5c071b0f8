#pragma once
// What the hub's screen, day view and simulation share inside the screens folder.
#include <cstdint>

#include "game/screens/seasonscr.h"

struct FeElement;

namespace seasonhub {

constexpr int32_t kFaceNormal = 0, kFaceDisabled = 3;
constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundWeb = 1014;
constexpr uint32_t kSeasonOverBit = 1u << 8;
constexpr int32_t kTextSimUntil = 1028, kTextSimDay = 1029;
// Front-end texts of the month names (January first) and the inning word.
constexpr int32_t kMonthText = 1360, kInningWordText = 1027;
constexpr int32_t kReviewMarker = 99;
constexpr int32_t kPopupAccept = 0, kPopupDecline = 1, kPopupReview = 2;

const char* front_end_text(int32_t id);
const char* month_name(int32_t month);
int32_t last_day();
int32_t first_day_of_year();
bool day_empty(int32_t day);     // no game at all
bool day_complete(int32_t day);  // every game played
int32_t held_runs(int32_t side);
int32_t held_inning();

// Elements of the seven game slots and of the trade popup.
FeElement* game_slot(int32_t visible);
FeElement* game_slot_child(int32_t visible, const char* name);
void draw_logos();
void find_popup();
void forget_popup();  // the layout is gone: its elements with it
void hide_popup();
FeElement* popup_element(int32_t which);
FeElement* popup();

bool stopped();  // the last run was paused by the user
// The view moves to the (new) current day, past days without games, and is shown.
void move_to_current_day();
void set_season_over();
// The front-end club word the trade screen reads: the first user club, else 25.
void store_front_end_club();

}  // namespace seasonhub
