#pragma once
// Screen 35, the draft order: the user fills 30 slots with the league's clubs, one by one or
// through a preset (the 1998 order, a random order, a computer completion), while a panel shows
// the facts of the club being placed. The finished order is the order of every draft round.
#include <cstdint>

struct FeElement;

enum : int32_t {
    DRAFTORDER_SLOTS = 30,
    DRAFTORDER_ROWS = 5,
    DRAFTORDER_EMPTY = 99,
    DRAFTORDER_CHOOSER_ROWS = 16,
};

struct DraftOrderState {
    int32_t slots[DRAFTORDER_SLOTS];   // club ids, 99 = empty
    int32_t placed[DRAFTORDER_SLOTS];  // by club
    int32_t slotCount;
    int32_t cursor;  // the empty slot that takes the next club
    int32_t firstShown;
    int32_t panelClub;
    int32_t placedCount;
    int32_t complete;
    int32_t randomFill, computerFill, seasonFill;
    int32_t fillAt;                  // the slot the running fill reached, -1 before the first
    int32_t used[DRAFTORDER_SLOTS];  // clubs the random fill has drawn
    int32_t chooserTop;
    int32_t notice;  // no user club: only the notice acts
    int32_t leaveAfterFill;
};
extern DraftOrderState DRAFTORDER_state;

// The 1998 season's order, the "SEASON98" preset.
extern const int32_t DRAFTORDER_Order1998[DRAFTORDER_SLOTS];

const char* DRAFTORDER_SlotName(int32_t slot);  // null past the table
int32_t DRAFTORDER_Screen();

void DRAFTORDER_NextClub();
void DRAFTORDER_PrevClub();
void DRAFTORDER_BindRows();
void DRAFTORDER_Scrolled(FeElement* bar);
void DRAFTORDER_FillChooser();
void DRAFTORDER_ChooserScrolled(FeElement* bar);
void DRAFTORDER_PlaceClub();
void DRAFTORDER_RemoveClub(int32_t slot);
void DRAFTORDER_ShowRows();
int32_t DRAFTORDER_NextEmptySlot(int32_t after);  // -1 when none is empty
int32_t DRAFTORDER_Preset(int32_t preset);  // 0 1998, 1 random, 2 computer, 3 clear; 1 when a fill starts
void DRAFTORDER_Animate();
void DRAFTORDER_ShowFacts();
void DRAFTORDER_DisableButtons();
void DRAFTORDER_EnableButtons();
