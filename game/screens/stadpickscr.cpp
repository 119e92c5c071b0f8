// Screen 3: the stadium pick screen's layout, the facts card, the list overlay and the
// network game's following of the host.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padquery.h"
#include "game/league/matchsetup.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/netplay/online.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/screenloop.h"
#include "game/screens/stadpick.h"
#include "game/screens/tradeview.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

// A slot is a name's index here, and open() binds the names in this same order. Most code finds
// slots by name, but STADNAME1 to 16 and FACTSTEXT1 to 10 are reached by adding a row or line
// number to the first slot, so each of those runs must stay unbroken and in order.
constexpr const char* kNames[] = {
    "HELPTEXT1",    "HELPTEXT2",    "MODETEXT",       "SHDMODETEXT",    "STADIUMNAME",    "STADBUTLEFT",
    "STADBUTRIGHT", "STADPICKOVER", "SPSCROLLBAR",    "STADIUMPHOTO",   "STADIUMMAP",     "STADNAME1",
    "STADNAME2",    "STADNAME3",    "STADNAME4",      "STADNAME5",      "STADNAME6",      "STADNAME7",
    "STADNAME8",    "STADNAME9",    "STADNAME10",     "STADNAME11",     "STADNAME12",     "STADNAME13",
    "STADNAME14",   "STADNAME15",   "STADNAME16",     "XBUTTONOV1",     "CLUBNAME",       "CITYNAME",
    "CAPACITYNAME", "SURFACENAME",  "BUILTNAME",      "STADPICKGROUP",  "STADPICTGROUP",  "FORWARD",
    "TEAMLOGO",     "OVCOMERR",     "OVCOMERROK",     "OVCOMERRTITLE",  "CHATGRP",        "CHATTEXT",
    "CHATRECORD1",  "CHATRECORD2",  "CHATRECORD3",    "CHATRECORD4",    "CHATSCROLLBAR",  "CHATBTNGRP",
    "CHATBUTTON",   "INITIALTEXT",  "INITIALRECORD1", "INITIALRECORD2", "INITIALRECORD3", "INITIALRECORD4",
    "FACTSTEXT1",   "FACTSTEXT2",   "FACTSTEXT3",     "FACTSTEXT4",     "FACTSTEXT5",     "FACTSTEXT6",
    "FACTSTEXT7",   "FACTSTEXT8",   "FACTSTEXT9",     "FACTSTEXT10",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundRefused = 1008;
constexpr int32_t kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192, kCodeChat = 32768;
constexpr int32_t kChatLines = 4, kChatInput = 79, kLinkLostScreen = 11;
constexpr int32_t kExhibitionText = 512, kLegendsContestText = 1244, kContestText = 945;
constexpr int32_t kContestMode = 5, kLegendsKind = 2, kTeamStadiums = 30;
constexpr int32_t kFaceNormal = 0, kFaceDisabled = 3;

// One entry longer than the names, for the null entry that ends the table.
FeBinding binding[kSlots + 1];
// Where both FORWARD and BACK return to; read once in open().
int32_t lastScreen = 0;
bool listOpen = false;
// Offset of the top visible row from the range's first position, not a list position itself.
int32_t listTop = 0;

StadiumPickState& st() { return STADPICK_state; }
int32_t row_slot(int32_t row) { return slot("STADNAME1") + row; }

// An id of 0 writes a blank, so the text of the stadium shown before does not stay on the card.
void set_text_id(const char* name, int32_t id) {
    if (id > 0)
        FE_SetTextId(slot(name), id);
    else
        FE_SetText(slot(name), " ");
}

// Redraws the whole card from the current position; call it after every change of position. The
// position indexes the display list, while the facts, pictures and description go by the stadium
// id found there.
void show_position() {
    const int32_t stadium = STADPICK_List[st().position].stadium;
    // Used below without a null test, so each list entry in range must hold a stadium id within
    // 0..37.
    const StadiumFacts* f = STADPICK_Facts(stadium);
    FE_SetTextId(slot("STADIUMNAME"), STADPICK_List[st().position].nameText);
    FE_SetShapeFrame(slot("STADIUMPHOTO"), stadium);
    FE_SetShapeFrame(slot("STADIUMMAP"), stadium);
    // Only ids 0..29 have a logo frame; the others hide the logo, which would otherwise keep the
    // last team's picture.
    if (stadium < kTeamStadiums) {
        FE_Show(slot("TEAMLOGO"));
        FE_SetShapeFrame(slot("TEAMLOGO"), stadium);
    } else {
        FE_Hide(slot("TEAMLOGO"));
    }
    for (int32_t line = 0; line < STADPICK_DESCRIPTION_LINES; ++line)
        FE_SetText(slot("FACTSTEXT1") + line, STADPICK_Description(stadium, line));
    set_text_id("CITYNAME", STADPICK_Text16(f->cityText));
    set_text_id("CLUBNAME", STADPICK_Text16(f->clubText));
    // The packed field may fill all five bytes with no terminator, so it is copied by its size
    // first. The capacity below is bounded to its eight bytes for the same reason.
    FE_SetText(slot("BUILTNAME"), std::string(f->opened, sizeof f->opened).c_str());
    // Guards the text table: an id of 0 or one past its end gives an empty string.
    auto text_of = [](int32_t id) {
        return id > 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : "";
    };
    char surface[2 * LANG_TEXTSIZE + 2];
    std::snprintf(surface, sizeof surface, "%s %s", text_of(STADPICK_Text16(f->surfaceText)),
                  text_of(STADPICK_Text16(f->kindText)));
    FE_SetText(slot("SURFACENAME"), surface);
    FE_SetText(slot("CAPACITYNAME"),
               std::string(f->capacity, strnlen(f->capacity, sizeof f->capacity)).c_str());
    FE_Invalidate(slot("STADPICKGROUP"));
    FE_Invalidate(slot("STADPICTGROUP"));
}

void show_mode_text() {
    const int32_t mode = SETTINGS_Get()->gameMode;
    int32_t text = 0;
    // Modes other than these two leave the text at 0 and keep what the layout shows. In mode 5,
    // kind 2 gives text 1244 and any other kind 945.
    if (mode == 0) text = kExhibitionText;
    if (mode == kContestMode) text = HRD_setup.kind == kLegendsKind ? kLegendsContestText : kContestText;
    if (text == 0) return;
    FE_SetTextId(slot("MODETEXT"), text);
    FE_SetTextId(slot("SHDMODETEXT"), text);
}

// The order matters: the layout is loaded before its elements are touched, the range is set before
// the stadium is turned into a position within it, and the card is drawn last.
void open() {
    lastScreen = SCREEN_GetLastScreen();
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "zstad.big", "stadpick.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), slot("HELPTEXT2"), -1);
    listOpen = false;
    st().network = SETTINGS_Get()->netGame != 0;
    // Set only in a network game on the machine that is not the host; the host query is skipped
    // outside network games.
    st().client = st().network && !PAD_IsNetHost();
    STADPICK_SetRange();
    CHAT_OpenWindow(slot("CHATGRP"), slot("CHATRECORD1"), slot("INITIALRECORD1"), slot("CHATTEXT"),
                    slot("INITIALTEXT"), slot("CHATSCROLLBAR"), kChatLines, kChatInput, slot("OVCOMERR"),
                    slot("OVCOMERROK"), slot("OVCOMERRTITLE"), slot("CHATBUTTON"), -1);
    if (st().network)
        FE_Show(slot("CHATBTNGRP"));
    else
        FE_Hide(slot("CHATBTNGRP"));
    // This only changes the look; act() is what ignores the joiner's FORWARD, arrows and name
    // button.
    if (st().client) {
        FE_ShowButtonFace(slot("FORWARD"), kFaceDisabled);
        FE_Hide(slot("STADBUTLEFT"));
        FE_Hide(slot("STADBUTRIGHT"));
    }
    const int32_t stadium = FE_GetMatchStadium();
    // Stadium 33 is shown at position 32, so the position alone cannot tell that the screen was
    // entered with 33.
    st().enteredWith33 = stadium == 33;
    st().position = STADPICK_PositionOf(stadium);
    show_mode_text();
    show_position();
}

// ---- the list overlay -----------------------------------------------------------------------

void fill_list() {
    for (int32_t row = 0; row < STADPICK_VISIBLE_ROWS; ++row) {
        // With a range of 34..37 and listTop 0, rows 0..3 show positions 34..37, and row 4 gives
        // 38 and is hidden.
        const int32_t position = st().first + listTop + row;
        if (position > st().last) {
            FE_Hide(row_slot(row));
            continue;
        }
        FE_Show(row_slot(row));
        FE_SetTextId(row_slot(row), STADPICK_List[position].nameText);
        FE_ShowButtonFace(row_slot(row), STADPICK_IsSelectable(position) ? kFaceNormal : kFaceDisabled);
    }
}

void open_list() {
    listOpen = true;
    // The start is worked out from the offset within the range, then held to the last allowed top.
    listTop = STADPICK_ScrollStart(st().position - st().first);
    if (listTop > STADPICK_ScrollCount()) listTop = STADPICK_ScrollCount();
    tradeview::open_overlay("STADPICKOVER");
    // Tops run from 0 to the scroll count inclusive, hence one more value than the count: a count
    // of 22 gives 23 tops.
    FE_SetScrollBar(slot("SPSCROLLBAR"), STADPICK_ScrollCount() + 1, listTop);
    fill_list();
}

void close_list(int32_t sound) {
    tradeview::close_overlay("STADPICKOVER");
    SFX_Command(sound);
    listOpen = false;
}

// Scrolling is handled first, so the row presses below are matched against the new top. Closing
// comes before the rows and leaves the position as it was.
void list_frame() {
    const int32_t value = FE_GetValue(slot("SPSCROLLBAR"));
    if (value >= 0 && value != listTop && value <= STADPICK_ScrollCount()) {
        listTop = value;
        SFX_Command(kSoundScroll);
        fill_list();
    }
    if (FE_TestPressedFlag(slot("XBUTTONOV1"))) {
        close_list(kSoundRefused);
        return;
    }
    for (int32_t row = 0; row < STADPICK_VISIBLE_ROWS; ++row) {
        const int32_t position = st().first + listTop + row;
        if (position > st().last || !FE_TestPressedFlag(row_slot(row))) continue;
        // A locked row does nothing: the list stays open and the position is kept.
        if (!STADPICK_IsSelectable(position)) return;
        st().position = position;
        close_list(kSoundButton);
        show_position();
        return;
    }
}

// ---- each frame -----------------------------------------------------------------------------

bool link_lost() {
    if (!CHAT_CheckLinkLost()) return false;
    ONLINE_ExitIfLobbyMatch();
    SCREEN_GoTo(kLinkLostScreen);
    return true;
}

// Sends this side's set-up, then polls the exchange, before the joiner looks for a changed
// stadium. The stadium group is hidden while chat input is active.
void follow_host() {
    if (!st().network) return;
    SETUP_SendSetup();
    SETUP_PollExchange();
    if (CHAT_IsInputActive())
        FE_Hide(slot("STADPICKGROUP"));
    else
        FE_Show(slot("STADPICKGROUP"));
    if (st().client && STADPICK_FollowHost()) show_position();
}

// Handles one frame and returns true only after SCREEN_GoTo has named the next screen. A lost link
// is tested first, so it wins over any button.
bool act(uint32_t code) {
    if (link_lost()) return true;
    // While the list is open the button codes are ignored, but the network exchange must still run
    // each frame.
    if (listOpen) {
        if (st().network) {
            SETUP_SendSetup();
            SETUP_PollExchange();
        }
        list_frame();
        return false;
    }
    if (code == kCodeForward && !st().client) {
        STADPICK_Choose(st().position);
        SCREEN_GoTo(lastScreen);
        return true;
    }
    if (code == kCodeBack) {
        SCREEN_GoTo(lastScreen);
        return true;
    }
    if (code == kCodeChat) CHAT_ToggleInput();
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (!st().client) {
        // Left is tested first, so it wins if both arrows are pressed. The name button, which
        // opens the list, is read only when there is no step.
        const int32_t step = FE_IsPressedNow(slot("STADBUTLEFT"))    ? -1
                             : FE_IsPressedNow(slot("STADBUTRIGHT")) ? 1
                                                                     : 0;
        if (step != 0) {
            SFX_Command(kSoundChange);
            st().position = STADPICK_Step(st().position, step);
            show_position();
        } else if (FE_TestPressedFlag(slot("STADIUMNAME"))) {
            open_list();
        }
    }
    follow_host();
    return false;
}

}  // namespace

const char* STADPICK_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

// The result is always 0; the next screen is set through SCREEN_GoTo inside act().
int32_t STADPICK_Screen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
