/*
 * Builds the pause menu and its pages as static tables, decides at each opening which items show,
 * and moves settings between the settings block and the pages. MENU_InitForMatch has to run first,
 * since the item arrays and help lines stay empty until it fills them. On the options and sound
 * pages a load step copies settings into working variables, the choice items point at those, and
 * an update step writes them back. MENU_OpenPause hides what does not apply and pushes the main
 * page; a replay control button can also lead back there through MENU_UpdateReplayButtons.
 */
#include "game/ingame/menupause.h"

#include <cstdio>
#include <cstring>

#include "game/broadcast/camera.h"
#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/replay.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/ingame/aim.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/menumgr.h"
#include "game/ingame/pad.h"
#include "game/ingame/padquery.h"
#include "game/league/difficulty.h"
#include "game/league/saveflags.h"
#include "game/league/settings.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/netplay/online.h"
#include "game/render/scenedetail.h"
#include "game/shell/appexit.h"
#include "game/shell/joycfg.h"
#include "game/shell/lang.h"
#include "game/shell/vmode.h"
#include "tolm/patch2/pc/key.h"

namespace {

// Hands out the language table's own pointer, which the menus keep. The table has to be loaded
// before MENU_InitForMatch, and its strings must outlive the menus.
const char* T(int32_t n) { return LANG_GameTexts[n]; }
bool netGame() { return MATCH_state.networkGame != 0; }
bool contest() { return MATCH_state.contest != 0; }

constexpr MenuItem action(const char* text, void (*handler)()) {
    return {text, MENU_ACTION, nullptr, handler};
}
constexpr MenuItem label(const char* text) { return {text, MENU_ACTION | MENU_ITEM_LABEL, nullptr, nullptr}; }
MenuItem submenu(const char* text, InGameMenu* menu) { return {text, MENU_SUBMENU, menu, nullptr}; }
MenuItem choice(const char* text, MenuChoice* c) { return {text, MENU_CHOICE, c, nullptr}; }
MenuItem number(const char* text, MenuNumber* n) { return {text, MENU_NUMBER, n, nullptr}; }

void popAction() { MENU_Pop(); }

// ---- help panels ----

const char kGlyphEsc[] = "\x84", kGlyphDel[] = "\x85", kGlyphUpDown[] = "\x89\x88",
           kGlyphSides[] = "\x86\x87", kGlyphTab[] = "\x80", kGlyphS[] = "S";

MenuHelpLine line(const char* glyph, const char* text) { return {glyph, glyph, "", text}; }

MenuHelpLine pauseHelp[4], replaySaveHelp[4], replayNameHelp[2], chatHelp[2], controllerHelp[4], viewHelp[4],
    optionsHelp[5], graphicsHelp[5], quitHelp[4];
MenuHelpPanel pausePanel{4, pauseHelp}, replaySavePanel{4, replaySaveHelp},
    replayNamePanel{2, replayNameHelp}, chatPanel{2, chatHelp}, controllerPanel{4, controllerHelp},
    viewPanel{4, viewHelp}, optionsPanel{5, optionsHelp}, graphicsPanel{5, graphicsHelp},
    quitPanel{4, quitHelp};

void fillHelp() {
    pauseHelp[0] = line(kGlyphEsc, T(1)), pauseHelp[1] = line(kGlyphUpDown, T(226));
    pauseHelp[2] = line(kGlyphS, T(231)), pauseHelp[3] = line(kGlyphTab, T(227));
    replaySaveHelp[0] = line(kGlyphEsc, T(238)), replaySaveHelp[1] = line(kGlyphUpDown, T(226));
    replaySaveHelp[2] = line(kGlyphS, T(372)), replaySaveHelp[3] = line(kGlyphTab, T(227));
    replayNameHelp[0] = line(kGlyphEsc, T(238)), replayNameHelp[1] = line(kGlyphS, T(312));
    chatHelp[0] = line(kGlyphEsc, T(236)), chatHelp[1] = line(kGlyphTab, T(227));
    controllerHelp[0] = line(kGlyphEsc, T(1)), controllerHelp[1] = line(kGlyphDel, T(225));
    controllerHelp[2] = line(kGlyphSides, T(228)), controllerHelp[3] = line(kGlyphTab, T(227));
    viewHelp[0] = line(kGlyphEsc, T(1)), viewHelp[1] = line(kGlyphDel, T(225));
    viewHelp[2] = line(kGlyphUpDown, T(226)), viewHelp[3] = line(kGlyphTab, T(227));
    optionsHelp[0] = line(kGlyphEsc, T(1)), optionsHelp[1] = line(kGlyphDel, T(225));
    optionsHelp[2] = line(kGlyphUpDown, T(226)), optionsHelp[3] = line(kGlyphSides, T(230));
    optionsHelp[4] = line(kGlyphTab, T(227));
    graphicsHelp[0] = line(kGlyphEsc, "Resume Game"), graphicsHelp[1] = line(kGlyphDel, "Exit Menu");
    graphicsHelp[2] = line(kGlyphUpDown, "Change Selection"), graphicsHelp[3] = line(kGlyphSides, T(230));
    graphicsHelp[4] = line(kGlyphTab, "Help");
    quitHelp[0] = line(kGlyphEsc, T(1)), quitHelp[1] = line(kGlyphDel, T(225));
    quitHelp[2] = line(kGlyphUpDown, T(226)), quitHelp[3] = line(kGlyphS, T(231));
}

// ---- working variables ----

const char* const kOffOn[] = {"Off", "On"};
// Working copies that the choice items point to. Index i means the same option here and in
// kOptionRows, optionTexts, optionChoices and optionsItems, so a new option goes into all of them
// at the same place.
int32_t optionVars[13];
int32_t soundVars[5];

// How one option sits in the difficulty word and how it is shown. A first text of -1 selects
// Off/On for the row. The count may be lower than the bits allow: row 1 has two bits but three
// texts.
struct OptionRow {
    int32_t label;  // in-game text, -1 for the literal
    const char* literal;
    int32_t shift, width;  // DifficultyWord bits, width 0: not a DifficultyWord field
    int32_t texts[4];
    int32_t count;
};
// Item 0 is the level, item 9 the ball-flight byte, item 10 bit 16.
constexpr OptionRow kOptionRows[13] = {
    {274, nullptr, 0, 0, {265, 261, 262, 266}, 4},
    {275, nullptr, 0, 2, {267, 17, 247}, 3},
    {276, nullptr, 2, 2, {267, 17}, 2},
    {277, nullptr, 4, 1, {269, 268}, 2},
    {278, nullptr, 5, 1, {267, 247}, 2},
    {279, nullptr, 6, 2, {271, 100, 270}, 3},
    {280, nullptr, 8, 2, {35, 227, 411, 412}, 4},
    {281, nullptr, 10, 2, {265, 261, 262}, 3},
    {282, nullptr, 12, 2, {263, 100, 272}, 3},
    {15, nullptr, 0, 0, {-1, -1}, 2},
    {16, nullptr, 16, 1, {-1, -1}, 2},
    {-1, "Pitch Power Meter", 14, 1, {-1, -1}, 2},
    {-1, "Relative Bases", 15, 1, {-1, -1}, 2},
};
const char* optionTexts[13][4];
MenuChoice optionChoices[13];

// Stored values for the ten texts of sound item 3. Position and value part ways at the end:
// position 8 stands for 13 and position 9 for 14.
const int32_t kContestValues[10] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14};
const char* soundTexts[5][10];
MenuChoice soundChoices[5];
// The sliders point straight into the settings block, so the sound page's load and update steps
// have no volumes to copy.
MenuNumber volumes[3] = {
    {0, 65535, 2048, 8192, MENU_NUMBER_SLIDER, &SETTINGS_block.announcerVolume},
    {0, 65535, 2048, 8192, MENU_NUMBER_SLIDER, &SETTINGS_block.crowdVolume},
    {0, 65535, 2048, 8192, MENU_NUMBER_SLIDER, &SETTINGS_block.effectsVolume},
};

// The contest's kind and its two pitch settings (the pitch type, the pitcher's hand) live in
// the contest block of the match state; the sub-flag is the target variant.
constexpr int32_t kContestPitchType = DERBY_PITCH_SETTINGS + 4,
                  kContestPitcherHand = DERBY_PITCH_SETTINGS + 8;
uint8_t& ballFlightByte() { return SETTINGS_block.option252; }

// ---- menus ----

MenuItem pauseItems[PAUSE_ITEMS], replaySaveItems[11], replayNameItems[11], offenceItems[5], defenceItems[3],
    optionsItems[13], soundItems[8], graphicsItems[11], resolutionItems[VMODE_MENUMODES + 1], warningItems[4],
    quitItems[6], exitItems[4];

// The menus point at item arrays that buildMenus fills later. The counts written out here have to
// match the array sizes, because loops such as the one in hideByName run up to count.
InGameMenu pauseMenu{PAUSE_ITEMS, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, &pausePanel, pauseItems};
InGameMenu replaySavePage{11,
                          0,
                          1,
                          0,
                          nullptr,
                          MENU_ReplaySaveInput,
                          MENU_ReplaySaveUpdate,
                          nullptr,
                          &replaySavePanel,
                          replaySaveItems};
InGameMenu replayNamePage{11,
                          0,
                          1,
                          0,
                          nullptr,
                          MENU_ReplayNameInput,
                          MENU_ReplayNameOpen,
                          nullptr,
                          &replayNamePanel,
                          replayNameItems};
InGameMenu chatBox{0, 0, 1, 0, nullptr, MENU_ChatInput, MENU_ChatOpen, MENU_ChatDraw, &chatPanel, nullptr};
InGameMenu controllerPage{0,
                          0,
                          0,
                          0,
                          nullptr,
                          MENU_ControllerPageInput,
                          MENU_ControllerPageOpen,
                          MENU_ControllerPageDraw,
                          &controllerPanel,
                          nullptr};
InGameMenu offencePage{5, 0, 1, 0, nullptr, nullptr, MENU_ViewPageUpdate, nullptr, &viewPanel, offenceItems};
InGameMenu defencePage{3, 0, 1, 0, nullptr, nullptr, MENU_ViewPageUpdate, nullptr, &viewPanel, defenceItems};
InGameMenu optionsPage{
    13, 0, 1, 0, nullptr, MENU_OptionsPageLoad, MENU_OptionsPageUpdate, nullptr, &optionsPanel, optionsItems};
InGameMenu soundPage{
    8, 0, 1, 0, nullptr, MENU_SoundPageLoad, MENU_SoundPageUpdate, nullptr, &optionsPanel, soundItems};
int graphicsInput(uint32_t pressed) { return SCENE_SaveDetailOptions(pressed); }
InGameMenu graphicsPage{
    11, 0, 0, 0, nullptr, graphicsInput, SCENE_RestoreDetailOptions, nullptr, &graphicsPanel, graphicsItems};
InGameMenu resolutionList{
    VMODE_MENUMODES + 1, 0, 1, 0, nullptr, nullptr, MENU_ResolutionListOpen, nullptr, &graphicsPanel,
    resolutionItems};
InGameMenu resolutionWarning{
    4, 0, 1, 0, nullptr, nullptr, MENU_ResolutionConfirmOpen, nullptr, &graphicsPanel, warningItems};
InGameMenu quitPage{6, 0, 1, 0, nullptr, nullptr, MENU_QuitPageOpen, nullptr, &quitPanel, quitItems};
InGameMenu exitPage{4, 0, 1, 0, nullptr, nullptr, MENU_ExitPageOpen, nullptr, &quitPanel, exitItems};
InGameMenu managerMenu{0, 0, 1, 0, nullptr, MENU_MgrInput, MENU_MgrOpen, MENU_MgrDraw, nullptr, nullptr};

char replaySaveTitle[32] = "REPLAY SAVE";
void slotAction() {}

void buildChoices() {
    for (int32_t i = 0; i < 13; ++i) {
        const OptionRow& r = kOptionRows[i];
        for (int32_t t = 0; t < r.count; ++t) optionTexts[i][t] = r.texts[0] < 0 ? kOffOn[t] : T(r.texts[t]);
        optionChoices[i] = {r.count, 0, &optionVars[i], nullptr, optionTexts[i], nullptr};
        optionsItems[i] = choice(r.label >= 0 ? T(r.label) : r.literal, &optionChoices[i]);
    }
    const int32_t soundLabels[5] = {14, 284, 285, 118, 127};
    for (int32_t i = 0; i < 2; ++i) soundTexts[i][0] = kOffOn[0], soundTexts[i][1] = kOffOn[1];
    soundTexts[2][0] = T(263), soundTexts[2][1] = T(264);
    // Positions 0 to 7 take texts 119 to 126. With the two entries below they line up with
    // kContestValues, so both lists must keep the same order.
    for (int32_t t = 0; t < 8; ++t) soundTexts[3][t] = T(119 + t);
    soundTexts[3][8] = T(273), soundTexts[3][9] = "Real";
    soundTexts[4][0] = T(128), soundTexts[4][1] = T(129), soundTexts[4][2] = T(273);
    const int32_t counts[5] = {2, 2, 2, 10, 3};
    for (int32_t i = 0; i < 5; ++i) {
        soundChoices[i] = {counts[i],     0,      &soundVars[i], i == 3 ? kContestValues : nullptr,
                           soundTexts[i], nullptr};
        soundItems[i] = choice(T(soundLabels[i]), &soundChoices[i]);
    }
    soundItems[5] = number(T(11), &volumes[0]);
    soundItems[6] = number(T(13), &volumes[1]);
    soundItems[7] = number(T(12), &volumes[2]);
}

const char* const kDetail3[] = {"Low", "Medium", "High"};
const char* const kLowHigh[] = {"Low", "High"};
const char* const kLineDouble[] = {"Off", "Blank", "Copy", "Average"};
const char* const kFilter[] = {"Point", "Bilinear", "Trilinear"};
MenuChoice graphicsChoices[6];

void buildGraphics() {
    // May be null, and then the six choices are built without a variable behind them. Otherwise
    // o[i] belongs to item i + 1, because item 0 is the resolution entry.
    int32_t* o = SCENE_DetailOptions();
    const char* const* texts[6] = {kDetail3, kLowHigh, kLowHigh, kLineDouble, kFilter, kOffOn};
    const int32_t counts[6] = {3, 2, 2, 4, 3, 2};
    // applyVisibility finds some of these rows by their exact text, so a label renamed here has to
    // be renamed there too, or it is no longer hidden.
    const char* labels[6] = {"Player Detail", "Shadow Detail", "Sky Detail",
                             "Line Double",   "Filtering",     "Ball Trail"};
    graphicsItems[0] = action("Graphics Resolution", VMODE_FillOptionsMenu);
    for (int32_t i = 0; i < 6; ++i) {
        graphicsChoices[i] = {counts[i], 0, o != nullptr ? &o[i] : nullptr, nullptr, texts[i], nullptr};
        graphicsItems[i + 1] = choice(labels[i], &graphicsChoices[i]);
    }
    graphicsItems[7] = label("              ");
    graphicsItems[8] = action("P166 Default Settings", SCENE_DetailPresetLow);
    graphicsItems[9] = action("P200 Default Settings", SCENE_DetailPresetMedium);
    graphicsItems[10] = action("P266 Default Settings", SCENE_DetailPresetHigh);
}

void buildMenus() {
    fillHelp();
    buildChoices();
    buildGraphics();
    pauseItems[PAUSE_INSTANT_REPLAY] = action(T(2), MENU_StartInstantReplay);
    pauseItems[PAUSE_REPLAY_SAVE] = submenu(T(312), &replaySavePage);
    pauseItems[PAUSE_CHAT] = submenu(T(0), &chatBox);
    pauseItems[PAUSE_CONTROLLERS] = submenu(T(3), &controllerPage);
    pauseItems[PAUSE_OFFENCE_VIEW] = submenu(T(5), &offencePage);
    pauseItems[PAUSE_DEFENCE_VIEW] = submenu(T(8), &defencePage);
    pauseItems[PAUSE_OPTIONS] = submenu(T(283), &optionsPage);
    pauseItems[PAUSE_SOUND] = submenu(T(6), &soundPage);
    pauseItems[PAUSE_GRAPHICS] = submenu(T(311), &graphicsPage);
    pauseItems[PAUSE_MANAGER] = submenu(T(4), &managerMenu);
    pauseItems[PAUSE_QUIT] = submenu(T(7), &quitPage);
    pauseItems[PAUSE_EXIT] = submenu(T(314), &exitPage);
    std::snprintf(replaySaveTitle, sizeof replaySaveTitle, "REPLAY SAVE");
    replaySaveItems[0] = label(replaySaveTitle);
    replayNameItems[0] = label("SAVE REPLAY (EDITING)");
    for (int32_t i = 0; i < MENU_VISIBLE_SLOTS; ++i) {
        replaySaveItems[i + 1] = submenu(MENU_Slots.texts[i], &replayNamePage);
        replayNameItems[i + 1] = action(MENU_Slots.texts[i], slotAction);
    }
    const char* offence[5] = {"Offensive POV High", "Offensive POV Medium", "Offensive POV Low",
                              "Defensive POV", T(248)};
    // The order has to match MENU_ViewSettings, which turns a row into a camera setting: row 0 is
    // setting 2, row 4 is setting 5. The handler just closes the page; MENU_ViewPageUpdate stores
    // the setting.
    for (int32_t i = 0; i < 5; ++i) offenceItems[i] = action(offence[i], popAction);
    const char* defence[3] = {"High", "Medium", "Low"};
    for (int32_t i = 0; i < 3; ++i) defenceItems[i] = action(defence[i], popAction);
    resolutionItems[0] = label("Available Resolutions:");
    // The entries show the resolution list's labels.
    for (int32_t i = 0; i < VMODE_MENUMODES; ++i)
        resolutionItems[i + 1] = action(VMODE_Resolutions.entries[i].label, MENU_ApplyResolution);
    warningItems[0] = label("This will take a few seconds and");
    warningItems[1] = label("may cause your monitor to flicker.");
    warningItems[2] = action("Continue", VMODE_FillOptionsMenu);
    warningItems[3] = action("Cancel", popAction);
    quitItems[0] = label(T(296));
    quitItems[1] = action(T(138), popAction);
    quitItems[2] = action(T(137), MENU_QuitMatchNoResume);
    quitItems[3] = action(T(390), popAction);
    quitItems[4] = action(T(389), MENU_QuitMatch);
    quitItems[5] = action(T(391), MENU_QuitMatchNoResume);
    exitItems[0] = label(T(297));
    exitItems[1] = label(T(9));
    exitItems[2] = action(T(138), popAction);
    exitItems[3] = action(T(137), MENU_ExitProgram);
}

// Takes width bits of the word from shift upwards. With shift 6 and width 2, 0x1A4 >> 6 is 6, and
// 6 & 3 gives 2. The width must stay below 32, or shifting 1u by it is undefined.
int32_t bitsOf(uint32_t word, int32_t shift, int32_t width) {
    return static_cast<int32_t>((word >> shift) & ((1u << width) - 1));
}

}  // namespace

InGameMenu* MENU_PauseMenu() { return &pauseMenu; }
InGameMenu* MENU_ReplaySavePage() { return &replaySavePage; }
InGameMenu* MENU_ReplayNamePage() { return &replayNamePage; }
InGameMenu* MENU_ChatBox() { return &chatBox; }
InGameMenu* MENU_ControllerPage() { return &controllerPage; }
InGameMenu* MENU_OffenceViewPage() { return &offencePage; }
InGameMenu* MENU_DefenceViewPage() { return &defencePage; }
InGameMenu* MENU_OptionsPage() { return &optionsPage; }
InGameMenu* MENU_SoundPage() { return &soundPage; }
InGameMenu* MENU_GraphicsPage() { return &graphicsPage; }
InGameMenu* MENU_ResolutionList() { return &resolutionList; }
InGameMenu* MENU_ResolutionWarning() { return &resolutionWarning; }
InGameMenu* MENU_QuitPage() { return &quitPage; }
InGameMenu* MENU_ExitPage() { return &exitPage; }
InGameMenu* MENU_ManagerMenu() { return &managerMenu; }

int MENU_IsVolumeItem(const MenuItem* item) {
    return item == &soundItems[5] || item == &soundItems[6] || item == &soundItems[7];
}

// ---- match start --------------------------------------------------------------------

void MENU_InitForMatch() {
    // Comes first because the load and enable calls below belong to the items it sets up.
    buildMenus();
    MENU_SoundPageLoad(0);
    MENU_OptionsPageLoad(0);
    // Drops what the last match left behind, such as a pending pause or the replay flag. It
    // precedes the lineup and manager resets, so it cannot wipe anything they set.
    MENU_State = InGameMenuState{};
    MENU_ResetPendingLineup();
    MENU_MgrReset();
    MENU_EnableItem(&pauseMenu, -1);
    MENU_EnableItem(&soundPage, -1);
    MENU_EnableItem(&optionsPage, -1);
    MENU_ResetReplayButtons();
    JOYCFG_ClearOwner();
    JOYCFG_SetInputMode(2);
}

// Returns 1 unless the play phase is 0 or 4 and the pitch type is 12: phase 4 with type 12 gives
// 0, phase 4 with type 3 gives 1. A contest also gives 0, but that does not offer the manager
// menu, since applyVisibility hides it there separately.
int MENU_ManagerBarred() {
    if (contest()) return 0;
    const bool betweenPlays = MATCH_state.playPhase == 0 || MATCH_state.playPhase == 4;
    return !(betweenPlays && MATCH_state.pitchType == 12);
}

// ---- opening the pause menu ---------------------------------------------------------

namespace {

bool ballInPlay() { return MATCH_state.ball.live != 0; }

void hideByName(InGameMenu* menu, const char* text) {
    for (int32_t i = 0; i < menu->count; ++i)
        if (menu->items[i].text != nullptr && std::strcmp(menu->items[i].text, text) == 0)
            MENU_DisableItem(menu, i);
}

void stopSpeechForPause() {
    GAMEAUDIO_OnPause();
    // Cuts the speech when the last one started has priority 4 and more than 100 ms of the stream
    // have played. At exactly 100 ms, or with another priority, this test leaves it alone.
    if (SFX_IsStreamOpen() && SPEECH_LastStartedPriority() == 4 && GAMEAUDIO_GetStreamPositionMs(0) > 100)
        SPEECH_StopAll();
}

// Undoes MENU_StartInstantReplay and restores the camera mode saved there. Without a preceding
// start that saved mode would be stale, so MENU_OpenPause checks instantReplay before calling.
void leaveInstantReplay() {
    MENU_State.instantReplay = 0;
    SFX_Command(MENU_SOUND_SELECT);
    MENU_State.hiddenInReplay = 0;
    CAMERA_SetMode(MENU_State.savedCameraMode);
    REPLAY_Exit();
}

// The offence page hides when the owner's slot and the batting side's pad flags agree.
bool netHidesDefenceView() {
    // Owner pad 0 with one of the 0x3C flags set gives false != true, so the defence view hides.
    // Owner pad 1 with the same flags gives two equal values, and the offence view hides instead.
    const bool ownerNotFirst = MENU_State.ownerPad != 0;
    const uint32_t flags = MATCH_state.pads[MATCH_state.battingSide & 1].flags;
    const bool batterFlags = (flags & 0x3C) != 0;
    return ownerNotFirst != batterFlags;
}

// Enables everything on five pages and from then on disables items without enabling any, so an
// item hidden by one rule stays hidden and no hiding carries over from the last opening. The two
// view pages are not in the list.
void applyVisibility() {
    for (InGameMenu* m : {&pauseMenu, &soundPage, &optionsPage, &quitPage, &graphicsPage})
        MENU_EnableItem(m, -1);
    hideByName(&graphicsPage, "Sky Detail");
    hideByName(&graphicsPage, RenderClass == RENDERCLASS_SOFTWARE ? "Filtering" : "Line Double");
    hideByName(&graphicsPage, "Graphics Resolution");
    for (int32_t i : {3, 4, 5}) MENU_DisableItem(&quitPage, i);
    MENU_DisableItem(&pauseMenu, PAUSE_REPLAY_SAVE);
    MENU_DisableItem(&pauseMenu, PAUSE_CHAT);
    AIM_MenuOpened();
    MENU_Slots.scroll = 0;
    MENU_State.textEntry = 0;
    JOYCFG_ClearOwner();
    const bool barred = MENU_ManagerBarred() != 0;
    if (!contest()) {
        if (netGame()) MENU_DisableItem(&pauseMenu, PAUSE_CONTROLLERS);
        if (barred) {
            MENU_DisableItem(&pauseMenu, PAUSE_REPLAY_SAVE);
            // Flow state 3 is the exception: the manager entry stays although the manager is
            // barred.
            if (MATCH_state.flowState != 3) MENU_DisableItem(&pauseMenu, PAUSE_MANAGER);
        }
        MENU_DisableItem(&soundPage, 3);
        MENU_DisableItem(&soundPage, 4);
    } else {
        const int32_t kind = DERBY_Read(DERBY_KIND, 1);
        const int subFlag = DERBY_IsTargetContest();
        MENU_DisableItem(&pauseMenu, PAUSE_CONTROLLERS);
        MENU_DisableItem(&optionsPage, 12);
        if (barred) MENU_DisableItem(&pauseMenu, PAUSE_REPLAY_SAVE);
        // Kind 1 gets all ten entries. With 9 the list stops at position 8, so the last one,
        // "Real" with value 14, is left out.
        soundChoices[3].count = kind == 1 ? 10 : 9;
        MENU_DisableItem(&pauseMenu, PAUSE_MANAGER);
        if (kind == 1) {
            MENU_DisableItem(&pauseMenu, PAUSE_OFFENCE_VIEW);
            for (int32_t i : {1, 2, 4, 9, 10, 11}) MENU_DisableItem(&optionsPage, i);
        }
        for (int32_t i : {10, 12, 1}) MENU_DisableItem(&optionsPage, i);
        if (!(kind == 1 && !subFlag)) {
            MENU_DisableItem(&soundPage, 3);
            MENU_DisableItem(&soundPage, 4);
        }
    }
    if (DIRECTOR_IsIdleShow() && !MATCH_state.cinematic) DIRECTOR_EndIdleShow();
    if (netGame())
        MENU_DisableItem(&pauseMenu, netHidesDefenceView() ? PAUSE_DEFENCE_VIEW : PAUSE_OFFENCE_VIEW);
    if (MATCH_state.cinematic) MENU_DisableItem(&pauseMenu, PAUSE_INSTANT_REPLAY);
    if (REPLAY_Buffer() == nullptr || REPLAY_Buffer()->frameCount == 0) {
        MENU_DisableItem(&pauseMenu, PAUSE_INSTANT_REPLAY);
        MENU_DisableItem(&pauseMenu, PAUSE_REPLAY_SAVE);
    }
    if (ONLINE_IsLobbyMatch()) MENU_DisableItem(&pauseMenu, PAUSE_OPTIONS);
    if (REPLAY_IsLoaded())
        for (int32_t i = PAUSE_INSTANT_REPLAY; i <= PAUSE_MANAGER; ++i) MENU_DisableItem(&pauseMenu, i);
    // Applies to every match, whatever the conditions above decided: the options and sound entries
    // and the crowd volume, sound item 6, are hidden at each opening.
    MENU_DisableItem(&pauseMenu, PAUSE_OPTIONS);
    MENU_DisableItem(&pauseMenu, PAUSE_SOUND);
    MENU_DisableItem(&soundPage, 6);
}

}  // namespace

// Opens the menu for a pad; -1 does so without changing the owner or the pause flag. A request
// during a live ball sets paused and ownerPad, leaves pendingPause at 1 and returns, and the menu
// appears on a later call made once ball.live is 0.
void MENU_OpenPause(int32_t pad) {
    InGameMenuState& s = MENU_State;
    if (pad != -1) {
        if (!s.menuOpened) MENU_ResetPendingLineup();
        // While a net game shows a replay, a pad other than the owner's is turned away before it
        // can take over ownership.
        if (netGame() && MATCH_state.replayShown && pad != s.ownerPad) return;
        if (s.current != nullptr) {
            MATCH_state.paused = 0;
            return;
        }
        MATCH_state.paused = 1;
        s.ownerPad = pad;
    }
    if (MATCH_state.demoMatch) return;
    if (ballInPlay()) {
        s.pendingPause = 1;
        return;
    }
    s.pendingPause = 0;
    // Has to be tested before leaveInstantReplay clears the flag. Coming back from a replay plays
    // the select sound there and skips the opening sound and the line score.
    if (!s.instantReplay) {
        SFX_Command(MENU_SOUND_OPEN);
        HUD_FillLineScore();
    }
    stopSpeechForPause();
    // The argument's clip does not play on under the menu.
    if (MATCH_state.paused) GAMEAUDIO_StopArgueClip();
    s.menuOpened = 1;
    if (s.instantReplay) leaveInstantReplay();
    MENU_SetRepeatMask(0xF0);
    // Reached with pad -1 while a menu is still up: it is kept as it stands, without new
    // visibility rules or a second push.
    if (s.current != nullptr) {
        s.justOpened = 1;
        return;
    }
    applyVisibility();
    MENU_Push(&pauseMenu);
    for (int32_t p = 0; p < MENU_PADS; ++p) s.previous[p] = PAD_GetHeldButtons(p);
    // Comes after applyVisibility, which enables the whole page and would undo it.
    if (SETTINGS_block.statMode == 4) MENU_DisableItem(&pauseMenu, PAUSE_CONTROLLERS);
    s.justOpened = 1;
}

// ---- instant replay and its buttons -------------------------------------------------

MenuReplayButtons MENU_ReplayButtons = {};

void MENU_StartInstantReplay() {
    MENU_State.instantReplay = 1;
    MENU_ResetReplayButtons();
    // Saved before REPLAY_Enter, so that leaveInstantReplay can bring back the mode from before
    // the replay.
    MENU_State.savedCameraMode = CAMERA_State.mode;
    MENU_SetRepeatMask(0xA0F0);
    REPLAY_Enter();
    // The intro is spoken when the open stream stands at less than 5 ms, which keeps it from
    // cutting into speech that is well under way.
    if (SFX_IsStreamOpen() && GAMEAUDIO_GetStreamPositionMs(0) < 5) {
        SPEECH_SetPriority(25);
        PBP_SayReplayIntro();
    }
    MENU_CloseAll();
    JOYCFG_SetOwnerMenu();
}

void MENU_ResetReplayButtons() {
    for (MenuReplayButton& b : MENU_ReplayButtons.buttons) b.state = b.countdown = 0;
    MENU_ReplayButtons.pressed = -1;
    MENU_ReplayButtons.current = 0;
}

// Picks the button to light. A request of 0 or more is taken as given; a negative one looks at the
// replay buffer, where a step state outranks the play mode. Step state 2 lights button 2 even in
// play mode 3, which alone would light 4. Without a buffer, or for an unlisted state, the current
// button stays.
void MENU_ReplayControlState(int32_t request) {
    MENU_State.replayControl = request;
    if (request >= 0) {
        MENU_ReplayButtons.current = request;
        return;
    }
    const ReplayBuffer* b = REPLAY_Buffer();
    if (b == nullptr) return;
    if (b->stepState != 0) {
        if (b->stepState == 1 || b->stepState == 2) MENU_ReplayButtons.current = b->stepState;
        return;
    }
    switch (b->playMode) {
    case 0: MENU_ReplayButtons.current = MENU_State.hiddenInReplay ? 8 : 0; break;
    case 1:
    case 2: MENU_ReplayButtons.current = 3; break;
    case 3:
    case 4: MENU_ReplayButtons.current = 4; break;
    default: break;
    }
}

// Lights the current button afresh on each call and lets the others run down. Once current moves
// on, a button that stood at 7 counts 6, 5, 4, 3, 2 over the next five calls; at 2 it is below 3,
// and buttons 7 and 10 fire. Any other button falls back to state 1 when its count reaches 0.
void MENU_UpdateReplayButtons() {
    MenuReplayButtons& r = MENU_ReplayButtons;
    r.pressed = -1;
    for (MenuReplayButton& b : r.buttons)
        if (b.state == 2 && --b.countdown < 1) b.state = 1;
    if (r.current >= 0 && r.current < MENU_REPLAY_BUTTONS) {
        r.buttons[r.current].state = 2;
        r.buttons[r.current].countdown = 7;
    }
    for (int32_t i = 0; i < MENU_REPLAY_BUTTONS; ++i) {
        const MenuReplayButton& b = r.buttons[i];
        if ((i != 7 && i != 10) || b.state != 2 || b.countdown >= 3) continue;
        r.pressed = i;
        MENU_OpenPause(-1);
        if (i == 7) {
            // Row 0 is the heading, so the cursor goes to the first slot.
            replaySavePage.current = 1;
            MENU_Replace(&replaySavePage);
        }
        // Clears the states so that the next call does not fire the same button again.
        for (MenuReplayButton& x : r.buttons) x.state = 0;
        break;
    }
}

// ---- view pages ---------------------------------------------------------------------

const int32_t MENU_ViewSettings[5] = {2, 1, 0, 3, 5};

void MENU_ViewPageUpdate(int first) {
    InGameMenu* page = MENU_GetCurrent();
    const int slot = page == &offencePage ? 1 : 0;
    if (first) {
        const int32_t stored = SETTINGS_block.cameraView[slot];
        // Puts the cursor on the stored view: a stored 0 matches entry 2, the low view. A value
        // that none of the page's rows has leaves the cursor where it was.
        for (int32_t i = 0; i < page->count; ++i)
            if (MENU_ViewSettings[i] == stored) page->current = static_cast<int8_t>(i);
        bool mousePlayer = false;
        for (int32_t p = 0; p < 4; ++p)
            if (PAD_GetDeviceType(p) == 4 && PAD_IsSlotInUse(p) && MATCH_state.pads[p].actor != 0)
                mousePlayer = true;
        // Both directions are needed: applyVisibility does not reset this page, so the row could
        // otherwise stay hidden from an earlier opening.
        if (mousePlayer)
            MENU_DisableItem(&offencePage, 3);
        else
            MENU_EnableItem(&offencePage, 3);
        return;
    }
    // Each update after the opening one sets the level to custom. The reload keeps optionVars[0]
    // in step, or the options page would write the old level back at its next update.
    DIFF_SetLevelKeepWord(DIFF_LEVEL_CUSTOM);
    MENU_OptionsPageLoad(0);
    const int32_t view = MENU_ViewSettings[page->current];
    CAMERA_SetViewSetting(view, slot);
    // For slot 0 the value is read back from the camera, so CAMERA_SetViewSetting has to run
    // first.
    SETTINGS_block.cameraView[slot] = static_cast<uint8_t>(slot == 1 ? view : CAMERA_GetViewSetting(slot));
}

// ---- options and sound --------------------------------------------------------------

int MENU_OptionsPageLoad(uint32_t) {
    // The unused parameter and the return of 1 fit the input slot of the options page, where this
    // function is also installed.
    const uint32_t word = SETTINGS_block.difficultyWord;
    for (int32_t i = 0; i < 13; ++i) {
        const OptionRow& r = kOptionRows[i];
        if (r.width > 0) optionVars[i] = bitsOf(word, r.shift, r.width);
    }
    optionVars[0] = SETTINGS_block.difficultyLevel;
    // Any non-zero byte becomes 1, since the item has just two texts, Off and On.
    optionVars[9] = ballFlightByte() != 0;
    return 1;
}

void MENU_OptionsPageUpdate(int first) {
    if (first) {
        for (int32_t i : {3, 11}) {
            if (contest())
                MENU_DisableItem(&optionsPage, i);
            else
                MENU_EnableItem(&optionsPage, i);
        }
        return;
    }
    uint32_t low = 0;
    for (int32_t i = 1; i < 13; ++i) {
        const OptionRow& r = kOptionRows[i];
        // Each value is masked to its width, so an oversized one cannot spill into a neighbour's
        // bits. Item 5 at 2 adds 2 << 6 = 0x80.
        if (r.width > 0) low |= (static_cast<uint32_t>(optionVars[i]) & ((1u << r.width) - 1)) << r.shift;
    }
    // The rows together cover bits 0 to 16, which is the mask 0x1FFFF, and higher bits are kept. A
    // new row above bit 16 needs a wider mask.
    SETTINGS_block.difficultyWord = (SETTINGS_block.difficultyWord & ~0x1FFFFu) | low;
    ballFlightByte() = static_cast<uint8_t>(optionVars[9]);
    // Runs once the word is stored. The error setting and the reload below read the word again, so
    // they pick up whatever this call changes in it.
    DIFF_ApplyPresetOrCustom(optionVars[0]);
    SETTINGS_block.errorsOption = static_cast<uint8_t>((SETTINGS_block.difficultyWord >> 16) & 1);
    MENU_OptionsPageLoad(0);
}

int MENU_SoundPageLoad(uint32_t) {
    soundVars[0] = SETTINGS_block.audioOption;
    soundVars[1] = SETTINGS_block.hardwareEffects;
    soundVars[2] = SETTINGS_block.option245;
    soundVars[3] = DERBY_Read(kContestPitchType, 4);
    soundVars[4] = DERBY_Read(kContestPitcherHand, 4);
    return 1;
}

void MENU_SoundPageUpdate(int first) {
    if (first) {
        MENU_SoundPageLoad(0);
        return;
    }
    SETTINGS_block.option245 = static_cast<uint8_t>(soundVars[2]);
    DERBY_Write(kContestPitchType, 4, soundVars[3]);
    DERBY_Write(kContestPitcherHand, 4, soundVars[4]);
    // When the menu's owner is not local, the audio and effects settings stay as they are. The
    // three values above are written in either case.
    if (!MENU_IsOwnerLocal()) return;
    SETTINGS_block.audioOption = static_cast<uint8_t>(soundVars[0]);
    SETTINGS_block.hardwareEffects = static_cast<uint8_t>(soundVars[1]);
    CAMERA_SetWidescreen(SETTINGS_block.aspect);
    SFX_Command(1020);
    SFX_Command(1022);
    SFX_Command(1021);
}

// ---- quit and exit ------------------------------------------------------------------

void MENU_QuitPageOpen(int first) {
    if (first) quitPage.current = SAVE_IsNoResume() ? 1 : 3;
}

void MENU_ExitPageOpen(int first) {
    // Rows 0 and 1 are labels, so row 2 is the first that can be chosen, and it goes back instead
    // of leaving the program.
    if (first) exitPage.current = 2;
}

void MENU_QuitMatch() {
    MATCH_state.runByte = 4;
    MENU_CloseAll();
    ONLINE_ExitIfLobbyMatch();
}

void MENU_QuitMatchNoResume() {
    // Set before the shared quit path, so the mark is in place when the menus close.
    SAVE_SetNoResume(true);
    MENU_QuitMatch();
}

void MENU_ExitProgram() {
    // Saving comes first, because nothing can be relied on to run after APP_Exit.
    APP_SaveRemOpt();
    ONLINE_ExitIfLobbyMatch();
    APP_Exit();
}
