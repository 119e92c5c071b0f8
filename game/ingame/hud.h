#pragma once
// The HUD's widget list: what the match flow asks the HUD to show, aged once a tick. The
// block is copied whole into a match snapshot, so its layout is a saved format.
#include <cstddef>
#include <cstdint>

constexpr int32_t HUD_MAX_WIDGETS = 10;
constexpr int32_t HUD_MAX_NOTICES = 10;

constexpr int16_t HUD_STATE_GONE = -1;
constexpr int16_t HUD_STATE_REMOVING = -2;

struct HudWidget {
    int16_t kind;
    int16_t state;     // 0 just posted, > 0 the kind's progress, -2 removal asked, -1 gone
    uint8_t reposted;  // the same kind was posted again while live
    uint8_t spare[3];
    uint32_t argument;  // a number, an actor handle or a call-text id, by kind
};
static_assert(sizeof(HudWidget) == 12);
static_assert(offsetof(HudWidget, reposted) == 4 && offsetof(HudWidget, argument) == 8);

struct HudBlock {
    int16_t count;
    uint16_t scoreboardLatch;
    uint8_t noticeSide;
    uint8_t noticeCounts[2];
    uint8_t incoming[2][HUD_MAX_NOTICES];  // roster index of the player coming in
    uint8_t outgoing[2][HUD_MAX_NOTICES];
    uint8_t position[2][HUD_MAX_NOTICES];  // field slot the incoming player takes
    uint8_t spare67;
    HudWidget entries[HUD_MAX_WIDGETS];
    uint8_t tail[76];
};
constexpr int32_t HUD_BLOCK_SIZE = 264;
static_assert(sizeof(HudBlock) == HUD_BLOCK_SIZE);
static_assert(offsetof(HudBlock, scoreboardLatch) == 2 && offsetof(HudBlock, noticeSide) == 4);
static_assert(offsetof(HudBlock, noticeCounts) == 5 && offsetof(HudBlock, incoming) == 7);
static_assert(offsetof(HudBlock, outgoing) == 27 && offsetof(HudBlock, position) == 47);
static_assert(offsetof(HudBlock, entries) == 68 && offsetof(HudBlock, tail) == 188);

extern HudBlock HUD_Widgets;
// The block as the snapshot copies it.
extern uint8_t* const HUD_block;

// The umpire's calls and rulings that kind 13 shows, by the id its argument holds.
enum : uint32_t {
    HUD_CALL_STRIKE,
    HUD_CALL_BALL,
    HUD_CALL_FOUL,
    HUD_CALL_WALK,
    HUD_CALL_HIT_BY_PITCH,
    HUD_CALL_GROUND_RULE_DOUBLE,
    HUD_CALL_OUT,
    HUD_CALL_SAFE,
    HUD_CALL_INFIELD_FLY,
    HUD_CALL_TEXTS
};
// Null for an id outside the table.
const char* HUD_CallText(uint32_t id);
// The call replaces whatever call is showing.
void HUD_ShowCall(uint32_t id);

void HUD_ResetWidgets();
void HUD_PostWidget(int32_t kind, uint32_t argument);
void HUD_RemoveWidget(int32_t kind);
int HUD_IsWidgetShown(int32_t kind);
void HUD_ClearWidgets();
void HUD_UpdateWidgets();
void HUD_UpdatePitchMeter();
// 0 queued, 1 the side's queue is full.
int HUD_QueueSubstitutionNotice(int32_t side, int32_t incoming, int32_t outgoing, int32_t position);
int HUD_DismissPressed();

// The drawing filter of scripted sequences: only up to four kinds are drawn while it is on.
void HUD_BeginKindFilter();
void HUD_EndKindFilter();
void HUD_AllowKind(int32_t kind);
int HUD_KindFilterOn();
int HUD_KindAllowed(int32_t kind);

// A resumed match takes back only the scoreboard latch of its snapshot's block.
void HUD_RestoreFromSnapshot(const uint8_t* block);

// How a page of substitution notices is announced: the commentary's notice lines. Tests put
// their own in its place (null brings the commentary back).
struct HudNoticeVoice {
    void (*setPriority)(int32_t code);
    int16_t (*say)(int16_t phrase, int16_t player, int16_t team, int16_t batting);
    int16_t (*sayAlt)(int16_t phrase, int16_t player, int16_t team, int16_t batting);
};
void HUD_SetNoticeVoiceForTest(const HudNoticeVoice* voice);
